object Muster: TMuster
  Left = 239
  Top = 212
  BorderIcons = [biSystemMenu]
  Caption = 'Muster'
  ClientHeight = 319
  ClientWidth = 537
  Color = clWindow
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  AutoScroll = False
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 24
    Top = 200
    Caption = 'Das ben'#246'tigte Programm kann leider nicht gestartet werden !'
    Font.Height = -16
  end
  object Label2: TLabel
    Left = 24
    Top = 232
    Caption = 'Bitte beenden Sie alle Programme und starten Sie den Rechner (PC) neu.'
  end
  object Label3: TLabel
    Left = 24
    Top = 248
    Caption = 'Nach dem Neustart des Rechner, stehen Ihnen wieder alle Programme zur Verf'#252'gung.'
  end
  object Button1: TLabel
    Left = 24
    Top = 280
    Caption = 'OK'
    Font.Height = -16
  end
  object Fett1: TLabel
    Left = 24
    Top = 8
    Caption = 'Das ben'#246'tigte Programm kann leider nicht gestartet werden !'
    Color = clSilver
    Font.Height = -16
    Font.Style = [fsBold]
  end
  object Fett2: TLabel
    Left = 24
    Top = 40
    Caption = 'Bitte beenden Sie alle Programme und starten Sie den Rechner (PC) neu.'
    Color = clSilver
    Font.Style = [fsBold]
  end
  object Fett3: TLabel
    Left = 24
    Top = 64
    Caption = 'Nach dem Neustart des Rechner, stehen Ihnen wieder alle Programme zur Verf'#252'gung.'
    Color = clSilver
    Font.Style = [fsBold]
  end
end
