object DialForm: TForm
  Caption = 'Dials'
  object Dial1: TDialPanel
    Needel = 3
  end
end
