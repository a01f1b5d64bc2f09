object PanelForm: TPanelForm
  Caption = 'Settings'
  Columns = 3
  object First: TPanelItem
    Caption = 'Name'
    Next = Second
  end
  object Second: TPanelItem
    Caption = #1048#1084#1103
  end
end
