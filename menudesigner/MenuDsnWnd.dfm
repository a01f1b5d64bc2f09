object MenuDsnWnd: TMenuDsnWnd
  Left = 299
  Top = 199
  Width = 331
  Height = 270
  Caption = 'MenuDsnWnd'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object ToolBar1: TToolBar
    Left = 0
    Top = 0
    Width = 323
    Height = 24
    AutoSize = True
    Caption = 'ToolBar1'
    EdgeBorders = [ebBottom]
    Flat = True
    Images = IL
    TabOrder = 1
    object ToolButton1: TToolButton
      Left = 0
      Top = 0
      Action = actNewItem
    end
    object ToolButton2: TToolButton
      Left = 23
      Top = 0
      Action = actSeparator
    end
    object ToolButton4: TToolButton
      Left = 46
      Top = 0
      Action = actDelete
    end
    object ToolButton5: TToolButton
      Left = 69
      Top = 0
      Action = actCopy
    end
    object ToolButton6: TToolButton
      Left = 92
      Top = 0
      Action = actCut
    end
    object ToolButton7: TToolButton
      Left = 115
      Top = 0
      Action = actPaste
    end
  end
  object TreeView: TTreeView
    Left = 0
    Top = 24
    Width = 193
    Height = 219
    Align = alLeft
    HideSelection = False
    Indent = 19
    PopupMenu = PopupMenu1
    ReadOnly = True
    RowSelect = True
    ShowRoot = False
    TabOrder = 0
    OnChange = TreeViewChange
    OnEnter = TreeViewEnter
    OnKeyPress = ListViewKeyPress
  end
  object Splitter1: TSplitter
    Left = 193
    Top = 24
    Width = 3
    Height = 219
    Cursor = crHSplit
    ResizeStyle = rsUpdate
  end
  object ListView: TListView
    Left = 196
    Top = 24
    Width = 127
    Height = 219
    Align = alClient
    Columns = <
      item
        Caption = 'Caption'
        Width = 160
      end
      item
        Caption = 'Type'
        Width = 120
      end>
    ColumnClick = False
    DragMode = dmAutomatic
    HideSelection = False
    MultiSelect = True
    ReadOnly = True
    RowSelect = True
    ShowColumnHeaders = False
    TabOrder = 2
    ViewStyle = vsList
    OnChange = ListViewChange
    OnKeyPress = ListViewKeyPress
  end
  object AL: TActionList
    Images = IL
    Left = 24
    Top = 64
    object actNewItem: TAction
      Caption = 'New Item'
      ImageIndex = 0
      OnExecute = actNewItemExecute
    end
    object actSeparator: TAction
      Caption = 'Separator'
      ImageIndex = 1
      OnExecute = actSeparatorExecute
    end
    object actDelete: TAction
      Caption = 'Delete'
      ImageIndex = 3
      OnExecute = actDeleteExecute
    end
    object actCopy: TAction
      Caption = 'Copy'
      ImageIndex = 4
      OnExecute = actCopyExecute
    end
    object actCut: TAction
      Caption = 'Cut'
      ImageIndex = 5
      OnExecute = actCutExecute
    end
    object actPaste: TAction
      Caption = 'Paste'
      ImageIndex = 6
      OnExecute = actPasteExecute
    end
  end
  object IL: TImageList
    Left = 56
    Top = 64
    Bitmap = {
      @IMAGES@}
  end
  object PopupMenu1: TPopupMenu
    Left = 88
    Top = 64
    object actNewItem1: TMenuItem
      Action = actNewItem
    end
    object actSeparator1: TMenuItem
      Action = actSeparator
    end
    object actSubMenu1: TMenuItem
      Caption = 'SubMenu'
      ImageIndex = 2
    end
    object Delete1: TMenuItem
      Action = actDelete
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object Copy1: TMenuItem
      Action = actCopy
    end
    object Cut1: TMenuItem
      Action = actCut
    end
    object Paste1: TMenuItem
      Action = actPaste
    end
  end
end
