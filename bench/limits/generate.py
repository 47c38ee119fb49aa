#!/usr/bin/env python3
"""Generates the huge inputs of bench/limits.sh: generate.py CASE FOLDER writes the case's
files into FOLDER and prints the arguments of ventor-limits (or ventorctl) for them."""
import os
import subprocess
import sys

MB = 1 << 20


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def memo(i, x, y, text, w=80, h=18):
    return ('<TfrxMemoView Name="M%d" Left="%d" Top="%d" Width="%d" Height="%d" Font.Name="Arial" '
            'Font.Height="-11" Text="%s"/>' % (i, x, y, w, h, text))


def template(bands):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<TfrxReport Version="6.9.14">'
            '<Datasets><item DataSetName="Data"/></Datasets>'
            '<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" '
            'TopMargin="10" BottomMargin="10">' + bands + '</TfrxReportPage></TfrxReport>\n').encode()


def main():
    case, d = sys.argv[1], sys.argv[2]
    os.makedirs(d, exist_ok=True)
    p = lambda name: os.path.join(d, name)
    if case == "settings-line":
        # A settings file whose one value is a line of 64 MB, among 100,000 other entries.
        body = b"Value=" + b"x" * (64 * MB) + b"\r\n" + b"".join(b"K%d=%d\r\n" % (i, i) for i in range(100000))
        print("settings", write(p("settings.txt"), body))
    elif case == "registry-keys":
        # A registry store of 300,000 keys (some 15 MB).
        parts = [b"; Ventor registry store, HKEY_CURRENT_USER.\n"]
        parts += [b'[HKEY_CURRENT_USER\\Software\\K%d]\n"V"=dword:00000001\n' % i for i in range(300000)]
        parts.append(b'[HKEY_CURRENT_USER\\Software\\Last]\n"V"="x"\n')
        write(p("HKEY_CURRENT_USER.reg"), b"".join(parts))
        print("registry", d)
    elif case == "message-line":
        # A message of one 4 MB line holding 500,000 arguments %1, each replaced by 20 bytes.
        write(p("message.src"), b"[Big]\r\n\x87Caption\r\n" + b"%1 " * 500000 + b"\r\n[End]\r\nx\r\n")
        write(p("arg"), b"a" * 20)
        print("message", p("message.src"), "Big", p("arg"))
    elif case == "template-objects":
        # 5,000 memos in a chain of 200 child bands under one data band, filled with 20 rows:
        # 100,000 memo instances over some eighty pages.
        bands = ('<TfrxMasterData Name="MasterData1" DataSetName="Data" Top="100" Height="20" Width="718" '
                 'Child="Child0">%s</TfrxMasterData>' % memo(0, 0, 0, "[Data.&#34;ID&#34;]"))
        for b in range(200):
            memos = "".join(memo(b * 25 + i + 1, (i % 8) * 90, 0, "[Data.&#34;Name&#34;] %d" % (b * 25 + i))
                            for i in range(25))
            bands += ('<TfrxChild Name="Child%d" Top="%d" Height="20" Width="718"%s>%s</TfrxChild>'
                      % (b, 200 + b * 30, ' Child="Child%d"' % (b + 1) if b < 199 else "", memos))
        f = write(p("objects.fr3"), template(bands))
        print("fill", f, "20", p("objects.pdf"))
    elif case == "template-deep":
        # Elements nested 200,000 deep.
        f = write(p("deep.fr3"), template("<a>" * 200000 + "</a>" * 200000))
        print("template", f)
    elif case == "expr-deep":
        # An expression nested 30,000 deep (60 KB, under the length limit).
        print("expr", write(p("deep.txt"), b"(" * 30000 + b"1" + b")" * 30000))
    elif case == "expr-long":
        # An expression of 16 MB.
        print("expr", write(p("long.txt"), b"1" + b"+1" * (8 * MB)))
    elif case in ("pages-100k", "pages-100k-txt", "pages-100k-csv", "pages-100k-html"):
        # One row per page, 100,000 rows: a report of 100,000 pages, to PDF as it is filled, or
        # kept (in the page cache) and exported page by page to text, CSV or HTML.
        band = ('<TfrxMasterData Name="MasterData1" DataSetName="Data" Top="40" Height="1000" Width="718">%s%s%s</TfrxMasterData>'
                % (memo(1, 0, 0, "[Data.&#34;ID&#34;]"), memo(2, 100, 0, "[Data.&#34;Name&#34;]", 300),
                   memo(3, 400, 0, "[Data.&#34;Amount&#34;]")))
        footer = '<TfrxPageFooter Name="PageFooter1" Top="1100" Height="20" Width="718">%s</TfrxPageFooter>' % memo(
            4, 500, 0, "Strana [Page#] z [TotalPages#]", 200)
        f = write(p("pages.fr3"), template(band + footer))
        ext = case[len("pages-100k-"):] if case != "pages-100k" else "pdf"
        print("fill", f, "100000", p("pages." + ext))
    elif case == "data-line":
        # A memo value of 64 MB in one data line.
        write(p("tables.txt"), b"FIELD=M,FFTBLOBMEMO,0,0,F,M\r\n\r\n<M>" + b"y" * (64 * MB) + b"\r\n")
        print("tables", p("tables.txt"), d)
    elif case == "data-rows":
        # 1,000,000 rows of three columns.
        rows = b"".join(b"[TABLE]<T>\r\n<ID>%d\r\n<N>N\xe1zev %d\r\n<C>%d,50\r\n" % (i, i, i) for i in range(1000000))
        write(p("tables.txt"), b"FIELD=ID,FFTINT32,0,0,F,ID\r\nFIELD=N,FFTSHORTSTRING,40,0,F,N\r\n"
              b"FIELD=C,FFTCURRENCY,0,2,F,C\r\n\r\n" + rows[len(b"[TABLE]<T>\r\n"):])
        print("tables", p("tables.txt"), d)
    elif case in ("package-big", "package-1g"):
        # A whole package of about 300 MB: 100,000 invoices of 20 items (2.1 million rows, some
        # 44,000 pages), or of about 1 GB: 330,000 invoices (6.9 million rows, some 145,000
        # pages), converted to PDF by ventorctl. The package is read as it is stored, so the
        # peak memory does not grow with its size.
        pkg = p("big.brex")
        invoices = "100000" if case == "package-big" else "330000"
        subprocess.run([os.path.join(os.environ["LIMITS_BUILD"], "bench", "ventor-gen-package"), "--invoices",
                        invoices, "--items", "20", pkg], check=True)
        print("ventorctl", "convert", pkg, "-o", p("big.pdf"))
    elif case in ("tables-10k", "tables-256"):
        # A package of 10,000 tables (refused: more than MaxTables, 256 by default) or of 256
        # (converted: each table a file and an open database while the data area is stored;
        # all of them in the load's own folder, which is gone afterwards).
        n = 10000 if case == "tables-10k" else 256
        parts = [b"[EXTPROGRAM]DAVoda\r\n[TableName]" + b",".join(b"T%d" % i for i in range(n)) + b"\r\n[FR3]\r\n",
                 template('<TfrxReportTitle Name="Title" Top="10" Height="20" Width="718">%s</TfrxReportTitle>'
                          % memo(1, 0, 0, "[T1.&#34;A&#34;]")).replace(b"\n", b"\r\n"), b"[end_fr3]\r\n"]
        parts += [b"[STRUCTURETABLE]T%d\r\nFIELD=A,FFTINT32,10,0,F,A\r\n" % i for i in range(n)]
        parts.append(b"[DATAAREA]\r\n")
        parts += [b"[TABLE]<T%d>\r\n<A>%d\r\n" % (i, i) for i in range(n)]
        pkg = write(p("tables.brex"), b"".join(parts))
        print("ventorctl", "--home", p("home"), "--create-home", "convert", pkg, "-o", p("tables.pdf"))
    else:
        sys.exit("unknown case " + case)


if __name__ == "__main__":
    main()
