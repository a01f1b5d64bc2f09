object OopsForm: TLintKnob
  Tag = 1
  Valu = 42
end
