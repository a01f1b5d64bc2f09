object BadClassForm: TBadClassForm
  Caption = 'Unknown class'
  object ListView1: TListView
    Left = 0
    Top = 0
  end
  object Gadget1: TNoSuchGadget
    Left = 10
  end
end
