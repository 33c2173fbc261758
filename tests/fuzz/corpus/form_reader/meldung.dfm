object Meldung: TMeldung
  Left = 239
  Top = 212
  BorderIcons = [biSystemMenu]
  Caption = 'Laufzeit'
  ClientHeight = 319
  ClientWidth = 537
  Color = clWindow
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poDesigned
  AutoScroll = False
  OnActivate = Label8Click
  PixelsPerInch = 96
  TextHeight = 13
  object Laufzeit: TLabel
    Left = 24
    Top = 128
    Width = 490
    Height = 37
    Caption = 'Ihr PC l'#228'uft l'#228'nger als 24 Stunden.'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -32
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    OnClick = LaufzeitClick
  end
  object Label1: TLabel
    Left = 24
    Top = 200
    Width = 488
    Height = 20
    Caption = 'Das ben'#246'tigte Programm kann leider nicht gestartet werden !'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 24
    Top = 232
    Width = 416
    Height = 13
    Caption = 
      'Bitte beenden Sie alle Programme und starten Sie den Rechner (PC' +
      ') neu.'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label3: TLabel
    Left = 24
    Top = 248
    Width = 486
    Height = 13
    Caption = 
      'Nach dem Neustart des Rechner, stehen Ihnen wieder alle Programm' +
      'e zur Verf'#252'gung.'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Logo: TImage
    Left = 24
    Top = 8
    Width = 209
    Height = 105
    Picture.Data = {
      0A544A504547496D616765060000000FFD80000FFD9}
  end
  object EDV: TLabel
    Left = 376
    Top = 24
    Width = 22
    Height = 13
    Caption = 'EDV'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label4: TLabel
    Left = 376
    Top = 40
    Width = 133
    Height = 13
    Caption = 'Kreiskliniken Talbrunn'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label5: TLabel
    Left = 376
    Top = 56
    Width = 88
    Height = 13
    Caption = 'Lindenweg 4'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label6: TLabel
    Left = 376
    Top = 72
    Width = 104
    Height = 13
    Caption = '35791 Talbrunn'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label7: TLabel
    Left = 376
    Top = 88
    Width = 116
    Height = 13
    Caption = 'Tel.: 01234 / 567 - 8900'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object Label8: TLabel
    Left = 24
    Top = 168
    Width = 497
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Caption = ' '
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    OnClick = Label8Click
  end
  object Button1: TButton
    Left = 248
    Top = 272
    Width = 57
    Height = 33
    Caption = 'OK'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
    OnClick = Button1Click
  end
end
