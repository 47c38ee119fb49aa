#!/usr/bin/env python3
"""Writes the demo report packages of the shipped home (home/brex/*.brex).

    python3 scripts/make-demos.py [HOME]

The packages are written as a Czech accounting program writes them: code page 1250 (the
embedded .fr3 template keeps its own UTF-8), CR LF, decimal comma, dd.mm.yyyy. Their content is fixed, so running the script again gives the same
bytes. The files it writes are kept in the repository; change them here, not by hand.

  priklad.brex      the worked example of the package format: an invoice header and two items
  faktura.brex      a multi-page invoice: addresses, items with long texts that stretch,
                    totals by VAT rate, page numbers, the column header repeated on every page
  cenik.brex        a price list grouped by product group, with group totals and a summary
  dodaci_list.brex  a delivery note with the supplier's logo and a QR code
"""
import struct
import sys
import zlib
from pathlib import Path

DAGGER2 = "‡"  # 0x87 in code page 1250: a line break inside a value, a separator in [Master]
W = 718.1107   # 190 mm: the printable width of A4 with 10 mm margins, in px at 96 dpi


def q(text):
    """An XML attribute value."""
    return (str(text).replace("&", "&#38;").replace('"', "&#34;").replace("<", "&#60;")
            .replace(">", "&#62;").replace("\n", "&#13;&#10;"))


def font(height=-13, bold=False, name="Arial", color=0):
    return (f'Font.Charset="1" Font.Color="{color}" Font.Height="{height}" Font.Name="{name}" '
            f'Font.Style="{1 if bold else 0}" ParentFont="False"')


def memo(name, left, top, width, height, text, *, bold=False, size=-13, halign=None, valign=None,
         fmt=None, stretch=False, frame=None, fill=None, extra=""):
    a = [f'Name="{name}" Left="{left}" Top="{top}" Width="{width}" Height="{height}"']
    if size != -13 or bold:
        a.append(font(size, bold))
    if halign:
        a.append(f'HAlign="{halign}"')
    if valign:
        a.append(f'VAlign="{valign}"')
    if fmt:
        a.append(f'DisplayFormat.DecimalSeparator="," DisplayFormat.FormatStr="{fmt}" '
                 f'DisplayFormat.Kind="fkNumeric"')
    if stretch:
        a.append('StretchMode="smActualHeight"')
    if frame:
        a.append(frame)
    if fill is not None:
        a.append(f'Color="{fill}"')
    if extra:
        a.append(extra)
    a.append(f'Text="{q(text)}"')
    return "<TfrxMemoView " + " ".join(a) + "/>"


def hline(name, left, top, width, weight=1):
    return (f'<TfrxLineView Name="{name}" Left="{left}" Top="{top}" Width="{width}" Height="0" '
            f'Frame.Typ="4" Frame.Width="{weight}"/>')


def band(kind, name, top, height, objects, **attrs):
    a = " ".join(f'{k}="{q(v)}"' for k, v in attrs.items())
    head = f'<{kind} Name="{name}" Height="{height}" Left="0" Top="{top}" Width="{W}" {a}'.rstrip()
    return [f"    {head}>"] + [f"      {o}" for o in objects] + [f"    </{kind}>"]


def report(bands, datasets):
    lines = [
        '<?xml version="1.0" encoding="utf-8" standalone="no"?>',
        '<TfrxReport Version="4.7.71" DotMatrixReport="False" IniFile="\\Software\\Fast Reports" '
        'PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="Default" '
        'PrintOptions.PrintOnSheet="0" ReportOptions.Description.Text="" ScriptLanguage="PascalScript" '
        'ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">',
        "  <Datasets>"]
    lines += [f'    <item DataSet="frxDBDataset{i + 1}" DataSetName="{d}"/>' for i, d in enumerate(datasets)]
    lines += ["  </Datasets>",
              '  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>',
              '  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" '
              'RightMargin="10" TopMargin="10" BottomMargin="10" ColumnWidth="0" ColumnPositions.Text="">']
    lines += bands
    lines += ["  </TfrxReportPage>", "</TfrxReport>"]
    return lines


def page_footer(top):
    return band("TfrxPageFooter", "PageFooter1", top, 26.45, [
        hline("LinkaPaticka", 0, 2, W, 0.5),
        memo("Strana", 0, 6, W, 18.9, "Strana [Page#] z [TotalPages#]", size=-11, halign="haCenter")])


def field(ds, name):
    return f'[{ds}."{name}"]'


def package(source, tables, links, template, structures, rows):
    """The package's lines. rows: (table, [(column, value text)]) in data-area order."""
    out = [f"[EXTPROGRAM]{source}", "[TableName]" + ",".join(tables), "[Master]" + ",".join(links), "[FR3]"]
    out += template
    out.append("[end_fr3]")
    for name, lines in structures:
        out.append(f"[STRUCTURETABLE]{name}")
        out += lines
    out.append("[DATAAREA]")
    for table, values in rows:
        out.append(f"[TABLE]<{table}>")
        out += [f"<{c}>{v}" for c, v in values]
    return out


def write(path, lines):
    """Code page 1250, except the template: an .fr3 file's lines, which are UTF-8."""
    out, in_template = [], False
    for line in lines:
        if line.lower() == "[end_fr3]":
            in_template = False
        out.append(line.encode("utf-8" if in_template else "cp1250") + b"\r\n")
        if line.lower() == "[fr3]":
            in_template = True
    path.write_bytes(b"".join(out))


def money(cents):
    """Czech decimal text of an amount in hundredths: 123456 -> '1234,56'."""
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    return f"{sign}{cents // 100},{cents % 100:02d}"


# ---------------------------------------------------------------------------------------------
# priklad.brex: the worked example

def priklad():
    template = report(
        band("TfrxReportTitle", "ReportTitle1", 18.9, 45, [
            memo("Titulek", 0, 4, W, 26.5, "Faktura", bold=True, size=-21, halign="haCenter"),
            hline("Linka", 0, 38, W, 1)])
        + band("TfrxMasterData", "MasterData1", 90, 30, [
            memo("Cislo", 0, 5, 340, 19, "Doklad č. " + field("HLAVICKA", "Cislo"), bold=True),
            memo("Datum", 378, 5, 340.1, 19, "Datum vystavení: " + field("HLAVICKA", "Datum"), halign="haRight")],
            DataSet="frxDBDataset1", DataSetName="HLAVICKA", RowCount="0")
        + band("TfrxHeader", "Header1", 130, 22, [
            memo("HText", 0, 2, 510, 19, "Položka", bold=True, frame='Frame.Typ="8"'),
            memo("HCena", 510, 2, 208.1, 19, "Cena", bold=True, halign="haRight", frame='Frame.Typ="8"')])
        + band("TfrxDetailData", "DetailData1", 160, 19, [
            memo("Text", 0, 0, 510, 19, field("POLOZKY", "Text"), stretch=True),
            memo("Cena", 510, 0, 208.1, 19, field("POLOZKY", "Cena"), halign="haRight", fmt="%2.2m")],
            DataSet="frxDBDataset2", DataSetName="POLOZKY", RowCount="0", Stretched="True")
        + band("TfrxFooter", "Footer1", 190, 30, [
            memo("Suma", 318, 5, 400.1, 20, 'Celkem k úhradě: [SUM(<POLOZKY."Cena">,DetailData1)]', bold=True,
                 halign="haRight", fmt="%2.2m", frame='Frame.Typ="4"')])
        + page_footer(240),
        ["HLAVICKA", "POLOZKY"])
    structures = [
        ("HLAVICKA", ["FIELD=ID,FFTINT32,10,0,T,Identifikace", "FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo dokladu",
                      "FIELD=Datum,FFTSTDATE,0,0,F,Datum vystavení", "INDEX=byID,T,T,F,podle ID,ID"]),
        ("POLOZKY", ["FIELD=IDH,FFTINT32,10,0,T,Odkaz na hlavičku", "FIELD=Text,FFTSHORTSTRING,40,0,F,Text položky",
                     "FIELD=Cena,FFTCURRENCY,12,2,F,Cena", "INDEX=byIDH,F,T,F,podle hlavičky,IDH"]),
    ]
    rows = [("HLAVICKA", [("ID", "1"), ("Cislo", "2024/0012"), ("Datum", "15.03.2024")]),
            ("POLOZKY", [("IDH", "1"), ("Text", f"Konzultace{DAGGER2}(2 hodiny)"), ("Cena", "1500,00")]),
            ("POLOZKY", [("IDH", "1"), ("Text", "Cestovné"), ("Cena", "350,50")])]
    return package("DAVoda", ["HLAVICKA", "POLOZKY"], [f"HLAVICKA{DAGGER2}POLOZKY{DAGGER2}IDH{DAGGER2}ID"],
                   template, structures, rows)


# ---------------------------------------------------------------------------------------------
# faktura.brex: a multi-page invoice

SERVICES = [
    ("Roční servisní smlouva na vodoměry – okrsek Horní Dvůr", "ks", 1, 1850000, 21),
    ("Výměna vodoměru DN 20 včetně montáže a zaplombování", "ks", 12, 184000, 21),
    ("Odečet vodoměrů v terénu", "hod", 16, 45000, 21),
    ("Pitná voda – vodné za 1. čtvrtletí", "m3", 412, 5274, 12),
    ("Odvádění odpadních vod – stočné za 1. čtvrtletí", "m3", 398, 4819, 12),
    ("Kontrola těsnosti přípojky kamerou, zpráva s fotodokumentací a doporučením dalšího postupu "
     "pro vlastníka nemovitosti", "ks", 3, 320000, 21),
    ("Oprava poruchy na řadu DN 100 v ulici Na Výsluní: výkop, výměna úseku potrubí, zásyp, "
     "zhutnění a provizorní úprava povrchu", "kpl", 1, 4873050, 21),
    ("Laboratorní rozbor vzorku vody (krácený rozbor)", "ks", 4, 131000, 21),
    ("Doprava techniky", "km", 86, 2800, 21),
    ("Zapůjčení čerpadla", "den", 3, 90000, 21),
]


def faktura():
    items = []
    for i in range(48):
        text, unit, qty, price, rate = SERVICES[(i * 7) % len(SERVICES)]
        if i % 5 == 3:
            text += f"{DAGGER2}Místo plnění: odběrné místo č. {4100 + i * 13}, zakázka Z-24-{210 + i}"
        qty = qty + (i % 4)
        base = qty * price
        vat = (base * rate + 50) // 100
        items.append((i + 1, text, qty, unit, price, rate, base, vat))
    total_base = sum(x[6] for x in items)
    total_vat = sum(x[7] for x in items)

    grey = 'Color="15790320"'
    cols = [("Por", 0, 30, "Č.", "haRight"), ("Text", 34, 310, "Popis položky", None),
            ("Mn", 344, 70, "Množství", "haRight"), ("Jed", 418, 36, "MJ", None),
            ("Cena", 454, 90, "Cena za MJ", "haRight"), ("Sazba", 544, 44, "DPH", "haRight"),
            ("Zaklad", 588, 130.1, "Bez DPH", "haRight")]
    template = report(
        band("TfrxPageHeader", "PageHeader1", 18.9, 34, [
            memo("Dodavatel", 0, 0, 400, 20, "Vodovody a kanalizace Horní Dvůr, a.s.", bold=True, size=-15),
            memo("Doklad", 400, 2, 318.1, 18, "Faktura – daňový doklad č. " + field("HLAVICKA", "Cislo"),
                 halign="haRight"),
            hline("LinkaHlavicka", 0, 28, W, 1)])
        + band("TfrxMasterData", "MasterData1", 70, 200, [
            memo("DodTitul", 0, 4, 340, 16, "Dodavatel", bold=True, size=-11),
            memo("DodAdresa", 0, 20, 340, 76, field("HLAVICKA", "Dodavatel"), stretch=True),
            memo("OdbTitul", 378, 4, 340.1, 16, "Odběratel", bold=True, size=-11),
            memo("OdbAdresa", 378, 20, 340.1, 76, field("HLAVICKA", "Odberatel"), bold=True, stretch=True,
                 frame='Frame.Typ="15" Frame.Width="0.5"'),
            memo("Udaje1", 0, 110, 340, 80,
                 "Datum vystavení: " + field("HLAVICKA", "Vystaveno") + "\n" +
                 "Datum zdanitelného plnění: " + field("HLAVICKA", "DUZP") + "\n" +
                 "Datum splatnosti: " + field("HLAVICKA", "Splatnost") + "\n" +
                 "Forma úhrady: převodem", extra='LineSpacing="4"'),
            memo("Udaje2", 378, 110, 340.1, 80,
                 "Bankovní účet: " + field("HLAVICKA", "Ucet") + "\n" +
                 "Variabilní symbol: " + field("HLAVICKA", "VS") + "\n" +
                 "Konstantní symbol: 0308", extra='LineSpacing="4"')],
            DataSet="frxDBDataset1", DataSetName="HLAVICKA", RowCount="0")
        + band("TfrxHeader", "Header2", 290, 20,
               [memo("H" + n, l, 0, w, 20, t, bold=True, size=-12, halign=h, valign="vaCenter", extra=grey)
                for n, l, w, t, h in cols], ReprintOnNewPage="True")
        + band("TfrxDetailData", "DetailData1", 320, 18, [
            memo("Por", 0, 0, 30, 18, field("POLOZKY", "Poradi") + ".", halign="haRight", size=-12),
            memo("Text", 34, 0, 310, 18, field("POLOZKY", "Text"), stretch=True, size=-12),
            memo("Mn", 344, 0, 70, 18, field("POLOZKY", "Mnozstvi"), halign="haRight", fmt="%2.2n", size=-12),
            memo("Jed", 418, 0, 36, 18, field("POLOZKY", "Jednotka"), size=-12),
            memo("Cena", 454, 0, 90, 18, field("POLOZKY", "CenaMJ"), halign="haRight", fmt="%2.2n", size=-12),
            memo("Sazba", 544, 0, 44, 18, field("POLOZKY", "Sazba") + " %", halign="haRight", size=-12),
            memo("Zaklad", 588, 0, 130.1, 18, field("POLOZKY", "Zaklad"), halign="haRight", fmt="%2.2n",
                 size=-12),
            hline("Oddelovac", 0, 0, W, 0.25)],
            DataSet="frxDBDataset2", DataSetName="POLOZKY", RowCount="0", Stretched="True")
        + band("TfrxFooter", "Footer2", 350, 110, [
            memo("TZaklad", 378, 8, 210, 18, "Celkem bez DPH:"),
            memo("SZaklad", 588, 8, 130.1, 18, '[SUM(<POLOZKY."Zaklad">,DetailData1)]', halign="haRight",
                 fmt="%2.2m"),
            memo("TDph", 378, 28, 210, 18, "DPH celkem:"),
            memo("SDph", 588, 28, 130.1, 18, '[SUM(<POLOZKY."DPH">,DetailData1)]', halign="haRight", fmt="%2.2m"),
            memo("TCelkem", 378, 54, 210, 24, "Celkem k úhradě:", bold=True, size=-16, valign="vaCenter",
                 frame='Frame.Typ="4" Frame.Width="1.5"'),
            memo("SCelkem", 588, 54, 130.1, 24, '[SUM(<POLOZKY."Zaklad"> + <POLOZKY."DPH">,DetailData1)]',
                 bold=True, size=-16, halign="haRight", valign="vaCenter", fmt="%2.2m",
                 frame='Frame.Typ="4" Frame.Width="1.5"'),
            memo("Vystavil", 0, 86, 340, 18, "Vystavil: " + field("HLAVICKA", "Vystavil"), size=-11)])
        + page_footer(480),
        ["HLAVICKA", "POLOZKY"])
    structures = [
        ("HLAVICKA", ["FIELD=ID,FFTINT32,10,0,T,Identifikace",
                      "FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo faktury",
                      "FIELD=Vystaveno,FFTSTDATE,0,0,F,Datum vystavení",
                      "FIELD=DUZP,FFTSTDATE,0,0,F,Datum zdanitelného plnění",
                      "FIELD=Splatnost,FFTSTDATE,0,0,F,Datum splatnosti",
                      "FIELD=VS,FFTSHORTSTRING,10,0,F,Variabilní symbol",
                      "FIELD=Ucet,FFTSHORTSTRING,40,0,F,Bankovní účet",
                      "FIELD=Dodavatel,FFTBLOBMEMO,0,0,F,Adresa dodavatele",
                      "FIELD=Odberatel,FFTBLOBMEMO,0,0,F,Adresa odběratele",
                      "FIELD=Vystavil,FFTSHORTSTRING,60,0,F,Vystavil",
                      "INDEX=byID,T,T,F,podle ID,ID"]),
        ("POLOZKY", ["FIELD=IDH,FFTINT32,10,0,T,Odkaz na fakturu",
                     "FIELD=Poradi,FFTINT16,5,0,T,Pořadí",
                     "FIELD=Text,FFTBLOBMEMO,0,0,F,Popis položky",
                     "FIELD=Mnozstvi,FFTDOUBLE,12,2,F,Množství",
                     "FIELD=Jednotka,FFTSHORTSTRING,5,0,F,Měrná jednotka",
                     "FIELD=CenaMJ,FFTCURRENCY,14,2,F,Cena za jednotku",
                     "FIELD=Sazba,FFTINT8,3,0,F,Sazba DPH v %",
                     "FIELD=Zaklad,FFTCURRENCY,14,2,F,Základ",
                     "FIELD=DPH,FFTCURRENCY,14,2,F,DPH",
                     "INDEX=byIDH,F,T,F,podle faktury,IDH;Poradi"]),
    ]
    rows = [("HLAVICKA", [
        ("ID", "7"), ("Cislo", "2024000137"), ("Vystaveno", "02.04.2024"), ("DUZP", "31.03.2024"),
        ("Splatnost", "16.04.2024"), ("VS", "2024000137"), ("Ucet", "123456789/0800"),
        ("Dodavatel", DAGGER2.join(["Vodovody a kanalizace Horní Dvůr, a.s.", "Náměstí Svobody 12",
                                     "543 71 Horní Dvůr", "IČO: 47451234, DIČ: CZ47451234",
                                     "Zapsáno v OR u KS v Hradci Králové, oddíl B, vložka 812"])),
        ("Odberatel", DAGGER2.join(["Společenství vlastníků Zahradní 1480", "Zahradní 1480/7",
                                     "543 71 Horní Dvůr", "IČO: 25931288"])),
        ("Vystavil", "Ing. Šárka Dvořáčková, tel. 499 123 456")])]
    for no, text, qty, unit, price, rate, base, vat in items:
        rows.append(("POLOZKY", [("IDH", "7"), ("Poradi", str(no)), ("Text", text), ("Mnozstvi", f"{qty},00"),
                                 ("Jednotka", unit), ("CenaMJ", money(price)), ("Sazba", str(rate)),
                                 ("Zaklad", money(base)), ("DPH", money(vat))]))
    assert total_base > 0 and total_vat > 0
    return package("DAVoda", ["HLAVICKA", "POLOZKY"], [f"HLAVICKA{DAGGER2}POLOZKY{DAGGER2}IDH{DAGGER2}ID"],
                   template, structures, rows)


# ---------------------------------------------------------------------------------------------
# cenik.brex: a price list with groups

GROUPS = [
    ("Armatury", ["Kulový kohout 1/2\" MM", "Kulový kohout 3/4\" MF", "Zpětná klapka 1\"", "Šoupě DN 80 přírubové",
                  "Redukční ventil 3/4\"", "Hydrant podzemní DN 80"]),
    ("Potrubí a tvarovky", ["Trubka PE 100 d32 SDR11 (metr)", "Trubka PE 100 d63 SDR11 (metr)",
                            "Elektrospojka d32", "Elektrokoleno 90° d63", "Navrtávací pas d110/32",
                            "Trubka PVC KG 160 (metr)", "Odbočka KG 160/110 45°"]),
    ("Vodoměry", ["Vodoměr bytový SV 2,5 m3/h", "Vodoměr domovní DN 20 Q3 4", "Vodoměr DN 40 šroubový",
                  "Modul dálkového odečtu"]),
    ("Služby", ["Montáž vodoměru (paušál)", "Tlaková zkouška přípojky", "Vytyčení sítí", "Kamerová prohlídka (hod)",
                "Čištění kanalizace tlakovou vodou (hod)"]),
]


def cenik():
    template = report(
        band("TfrxPageHeader", "PageHeader1", 18.9, 56, [
            memo("Titulek", 0, 0, 480, 26, "Ceník zboží a služeb 2024", bold=True, size=-21),
            memo("Platnost", 480, 6, 238.1, 18, "platný od 1. 1. 2024", halign="haRight"),
            memo("HKod", 0, 34, 80, 20, "Kód", bold=True, size=-12, valign="vaCenter", extra='Color="14211288"'),
            memo("HNazev", 80, 34, 330, 20, "Název", bold=True, size=-12, valign="vaCenter",
                 extra='Color="14211288"'),
            memo("HJed", 410, 34, 48, 20, "MJ", bold=True, size=-12, valign="vaCenter", extra='Color="14211288"'),
            memo("HSklad", 458, 34, 110, 20, "Skladem", bold=True, size=-12, halign="haRight", valign="vaCenter",
                 extra='Color="14211288"'),
            memo("HCena", 568, 34, 150.1, 20, "Cena bez DPH", bold=True, size=-12, halign="haRight",
                 valign="vaCenter", extra='Color="14211288"')])
        + band("TfrxGroupHeader", "GroupHeader1", 100, 30, [
            memo("Skupina", 0, 8, W, 20, field("CENIK", "Skupina"), bold=True, size=-15, frame='Frame.Typ="8"')],
               Condition='CENIK."Skupina"', KeepTogether="True")
        + band("TfrxMasterData", "MasterData1", 150, 18, [
            memo("Kod", 0, 0, 80, 18, field("CENIK", "Kod"), size=-12),
            memo("Nazev", 80, 0, 330, 18, field("CENIK", "Nazev"), size=-12),
            memo("Jed", 410, 0, 48, 18, field("CENIK", "Jednotka"), size=-12),
            memo("Sklad", 458, 0, 110, 18, field("CENIK", "Sklad"), halign="haRight", size=-12),
            memo("Cena", 568, 0, 150.1, 18, field("CENIK", "Cena"), halign="haRight", fmt="%2.2m", size=-12)],
            DataSet="frxDBDataset1", DataSetName="CENIK", RowCount="0")
        + band("TfrxGroupFooter", "GroupFooter1", 190, 26, [
            memo("GPocet", 80, 2, 330, 18, 'Položek ve skupině: [COUNT(MasterData1)]', size=-12,
                 frame='Frame.Typ="4" Frame.Width="0.5"'),
            memo("GHodnota", 410, 2, 308.1, 18,
                 'Hodnota skladu: [SUM(<CENIK."Cena"> * <CENIK."Sklad">,MasterData1)]', bold=True, size=-12,
                 halign="haRight", fmt="%2.2m", frame='Frame.Typ="4" Frame.Width="0.5"')])
        + band("TfrxReportSummary", "ReportSummary1", 240, 40, [
            memo("CPocet", 0, 12, 340, 20, 'Celkem položek: [COUNT(MasterData1)]', bold=True),
            memo("CHodnota", 340, 12, 378.1, 20,
                 'Hodnota skladu celkem: [SUM(<CENIK."Cena"> * <CENIK."Sklad">,MasterData1)]', bold=True,
                 halign="haRight", fmt="%2.2m", frame='Frame.Typ="4" Frame.Width="1.5"')])
        + page_footer(300),
        ["CENIK"])
    structures = [("CENIK", ["FIELD=Skupina,FFTSHORTSTRING,40,0,F,Skupina zboží",
                             "FIELD=Kod,FFTSHORTSTRING,10,0,T,Kód",
                             "FIELD=Nazev,FFTSHORTSTRING,60,0,F,Název",
                             "FIELD=Jednotka,FFTSHORTSTRING,5,0,F,Měrná jednotka",
                             "FIELD=Sklad,FFTINT32,10,0,F,Množství skladem",
                             "FIELD=Cena,FFTCURRENCY,14,2,F,Cena bez DPH",
                             "INDEX=byKod,T,T,F,podle kódu,Kod"])]
    rows = []
    for g, (group, names) in enumerate(GROUPS):
        for k, name in enumerate(names):
            unit = "m" if "(metr)" in name else ("hod" if "(hod)" in name else ("kpl" if g == 3 else "ks"))
            price = 4900 + ((g * 37 + k * 53) % 29) * 17300 + k * 990
            stock = 0 if g == 3 else (g * 11 + k * 17) % 140
            rows.append(("CENIK", [("Skupina", group), ("Kod", f"{g + 1}{k + 1:03d}"), ("Nazev", name),
                                   ("Jednotka", unit), ("Sklad", str(stock)), ("Cena", money(price))]))
    return package("ZUZire", ["CENIK"], [], template, structures, rows)


# ---------------------------------------------------------------------------------------------
# dodaci_list.brex: a delivery note with a logo and a QR code

def png_logo(width=180, height=80):
    """A small logo: a blue drop beside two bars, drawn pixel by pixel."""
    blue, light, white = (0x1F, 0x5F, 0xA8), (0x8F, 0xC4, 0xEC), (0xFF, 0xFF, 0xFF)
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            c = white
            cx, cy = 40, 46
            dx, dy = x - cx, y - cy
            # a drop: a circle below, a point above
            if dx * dx + dy * dy <= 24 * 24 or (y < cy and abs(dx) <= (y - 6) * 24 / 40 and y >= 6):
                c = blue
                if (dx + 8) ** 2 + (dy - 4) ** 2 <= 7 * 7:
                    c = light
            elif 78 <= x <= 172 and (22 <= y <= 34 or 46 <= y <= 58):
                c = blue if y < 40 else light
            row += bytes(c)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def picture_propdata(png):
    """Picture.PropData: the property "Data" holding a class name and the image."""
    payload = bytes([10]) + b"TPNGObject" + png
    return (bytes([4]) + b"Data" + bytes([0x0A]) + struct.pack("<I", len(payload)) + payload).hex().upper()


def dodaci_list():
    logo = picture_propdata(png_logo())
    qr = ('<TfrxBarcode2DView Name="QRKod" Left="598" Top="4" Width="120" Height="120" BarType="bcCodeQR" '
          'Expression="&#60;HLAVICKA.&#34;QR&#34;&#62;" Rotation="0" ShowText="False" Text="12345678" Zoom="1" '
          'BarProperties.ErrorLevels="ecM" BarProperties.QuietZone="0"/>')
    template = report(
        band("TfrxPageHeader", "PageHeader1", 18.9, 90, [
            f'<TfrxPictureView Name="Logo" Left="0" Top="0" Width="180" Height="80" Center="False" '
            f'Stretched="True" KeepAspectRatio="True" Picture.PropData="{logo}" HightQuality="True"/>',
            memo("Firma", 196, 10, 380, 22, "Vodovody a kanalizace Horní Dvůr, a.s.", bold=True, size=-16),
            memo("Adresa", 196, 34, 380, 40, "Náměstí Svobody 12, 543 71 Horní Dvůr\nIČO 47451234, sklad Luční 3",
                 size=-12),
            hline("LinkaHlavicka", 0, 86, W, 1)])
        + band("TfrxMasterData", "MasterData1", 130, 180, [
            memo("Titulek", 0, 8, 560, 28, "Dodací list č. " + field("HLAVICKA", "Cislo"), bold=True, size=-21),
            qr,
            memo("Datum", 0, 44, 280, 18, "Datum dodání: " + field("HLAVICKA", "Datum")),
            memo("Objednavka", 0, 64, 280, 18, "K objednávce: " + field("HLAVICKA", "Objednavka")),
            memo("Doprava", 0, 84, 280, 18, "Doprava: " + field("HLAVICKA", "Doprava")),
            memo("OdbTitul", 300, 44, 280, 16, "Příjemce", bold=True, size=-11),
            memo("Odberatel", 300, 60, 280, 60, field("HLAVICKA", "Prijemce"), stretch=True,
                 frame='Frame.Typ="15" Frame.Width="0.5"'),
            memo("QRPopis", 598, 128, 120, 16, "Sledování zásilky", size=-10, halign="haCenter")],
            DataSet="frxDBDataset1", DataSetName="HLAVICKA", RowCount="0", Stretched="True")
        + band("TfrxHeader", "Header2", 330, 22, [
            memo("HKod", 0, 0, 90, 22, "Kód", bold=True, size=-12, valign="vaCenter", frame='Frame.Typ="8"'),
            memo("HNazev", 90, 0, 420, 22, "Zboží", bold=True, size=-12, valign="vaCenter", frame='Frame.Typ="8"'),
            memo("HMn", 510, 0, 120, 22, "Množství", bold=True, size=-12, halign="haRight", valign="vaCenter",
                 frame='Frame.Typ="8"'),
            memo("HJed", 630, 0, 88.1, 22, "MJ", bold=True, size=-12, halign="haCenter", valign="vaCenter",
                 frame='Frame.Typ="8"')], ReprintOnNewPage="True")
        + band("TfrxDetailData", "DetailData1", 370, 20, [
            memo("Kod", 0, 1, 90, 18, field("POLOZKY", "Kod"), size=-12),
            memo("Nazev", 90, 1, 420, 18, field("POLOZKY", "Nazev"), size=-12, stretch=True),
            memo("Mn", 510, 1, 120, 18, field("POLOZKY", "Mnozstvi"), size=-12, halign="haRight", fmt="%2.2n"),
            memo("Jed", 630, 1, 88.1, 18, field("POLOZKY", "Jednotka"), size=-12, halign="haCenter")],
            DataSet="frxDBDataset2", DataSetName="POLOZKY", RowCount="0", Stretched="True")
        + band("TfrxFooter", "Footer2", 410, 120, [
            memo("Pocet", 0, 6, 400, 18, "Počet položek: [COUNT(DetailData1)]", size=-12,
                 frame='Frame.Typ="4" Frame.Width="0.5"'),
            memo("Poznamka", 0, 30, W, 18, field("HLAVICKA", "Poznamka"), size=-12, stretch=True),
            memo("Vydal", 0, 76, 300, 40, "Vydal:\n\n" + "." * 50, size=-12),
            memo("Prevzal", 418, 76, 300.1, 40, "Převzal (jméno, podpis, razítko):\n\n" + "." * 50, size=-12)])
        + page_footer(560),
        ["HLAVICKA", "POLOZKY"])
    structures = [
        ("HLAVICKA", ["FIELD=ID,FFTINT32,10,0,T,Identifikace", "FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo dokladu",
                      "FIELD=Datum,FFTSTDATE,0,0,F,Datum dodání", "FIELD=Objednavka,FFTSHORTSTRING,20,0,F,Objednávka",
                      "FIELD=Doprava,FFTSHORTSTRING,40,0,F,Způsob dopravy",
                      "FIELD=Prijemce,FFTBLOBMEMO,0,0,F,Adresa příjemce",
                      "FIELD=Poznamka,FFTSHORTSTRING,200,0,F,Poznámka",
                      "FIELD=QR,FFTSHORTSTRING,120,0,F,Obsah QR kódu", "INDEX=byID,T,T,F,podle ID,ID"]),
        ("POLOZKY", ["FIELD=IDH,FFTINT32,10,0,T,Odkaz na doklad", "FIELD=Kod,FFTSHORTSTRING,10,0,F,Kód zboží",
                     "FIELD=Nazev,FFTSHORTSTRING,80,0,F,Název zboží", "FIELD=Mnozstvi,FFTDOUBLE,12,2,F,Množství",
                     "FIELD=Jednotka,FFTSHORTSTRING,5,0,F,Měrná jednotka",
                     "INDEX=byIDH,F,T,F,podle dokladu,IDH"]),
    ]
    goods = [("1001", "Kulový kohout 1/2\" MM", "6,00", "ks"), ("2003", "Elektrospojka d32", "24,00", "ks"),
             ("2001", "Trubka PE 100 d32 SDR11", "150,00", "m"), ("3002", "Vodoměr domovní DN 20 Q3 4", "12,00", "ks"),
             ("2005", "Navrtávací pas d110/32", "4,00", "ks"), ("1005", "Redukční ventil 3/4\"", "2,00", "ks"),
             ("3004", "Modul dálkového odečtu", "12,00", "ks")]
    rows = [("HLAVICKA", [("ID", "50"), ("Cislo", "DL-2024-0050"), ("Datum", "14.05.2024"),
                          ("Objednavka", "OBJ-24-118"), ("Doprava", "vlastní vůz, SPZ 5H2 4410"),
                          ("Prijemce", DAGGER2.join(["Stavební firma Novák a syn s.r.o.", "Průmyslová 881",
                                                      "543 71 Horní Dvůr"])),
                          ("Poznamka", "Zboží převzato bez zjevných vad. Reklamace do 3 pracovních dnů."),
                          ("QR", "https://www.vak-hornidvur.cz/zasilka/DL-2024-0050")])]
    for kod, nazev, mn, jed in goods:
        rows.append(("POLOZKY", [("IDH", "50"), ("Kod", kod), ("Nazev", nazev), ("Mnozstvi", mn), ("Jednotka", jed)]))
    return package("ZUZire", ["HLAVICKA", "POLOZKY"], [f"HLAVICKA{DAGGER2}POLOZKY{DAGGER2}IDH{DAGGER2}ID"],
                   template, structures, rows)


def main():
    home = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "home"
    out = home / "brex"
    out.mkdir(parents=True, exist_ok=True)
    for name, make in [("priklad.brex", priklad), ("faktura.brex", faktura), ("cenik.brex", cenik),
                       ("dodaci_list.brex", dodaci_list)]:
        write(out / name, make())
        print(out / name)


if __name__ == "__main__":
    main()
