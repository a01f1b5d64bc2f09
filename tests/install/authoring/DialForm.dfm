object DialForm: TForm
  Caption = 'Dials'
  object Dial1: TDialPanel
    Needle = 3
  end
end
