object Form1: TForm
  Captoin = 'Hello'
end
