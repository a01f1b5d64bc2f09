object BadPropertyForm: TBadPropertyForm
  Caption = 'Unknown property'
  OnClose = FormClose
  object ActionList1: TActionList
    object actOne: TAction
      Caption = 'One'
    end
  end
  object TreeView1: TTreeView
    Left = 0
    Top = 0
    Width = 100
    Height = 100
    Sparkle = True
  end
end
