object Test: TMeldung
  Caption = 'Laufzeit'
  BorderIcons = [biSystemMenu]
  FormStyle = fsStayOnTop
  Font.Height = -11
  object Label8: TLabel
    Left = 24
    Caption = ' ' + 'x'#252
    Alignment = taCenter
    OnClick = Label8Click
  end
  object Logo: TImage
    Picture.Data = {0A544A504547496D616765060000000FFD80000FFD9}
  end
  object Button1: TButton
    TabOrder = 0
    OnClick = Button1Click
  end
end
