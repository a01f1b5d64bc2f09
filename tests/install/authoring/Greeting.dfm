object Greeting: TForm
  Caption = 'Hello'
  Tag = 7
end
