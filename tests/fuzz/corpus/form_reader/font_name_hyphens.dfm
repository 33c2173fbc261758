object Meldung: TMeldung
  Caption = 'Laufzeit'
  Font.Height = -11
  object Label1: TLabel
    Left = 24
    Top = 200
    Caption = 'Das ben'#246'tigte Programm'
    Font.Name = 'MS Sans Serif----------------------------------------------------------------------------------------------------'
    Font.Height = -16
    Font.Style = [fsBold]
  end
end
