#!/usr/bin/python3
"""Writes the workbook fixtures of the migration tests into workbooks/.

Dated and formatted workbooks come from python3-openpyxl (an independent
writer); .xls formula results from python3-xlwt, with the cached results a
spreadsheet program stores filled in (xlwt leaves them zero); the shapes no
writer makes on purpose (damaged references, hostile sizes, prefixed names)
are written here as zip + XML. Run again after changing it:
    python3 tests/client/records/data/make_workbooks.py
"""
import datetime
import io
import os
import struct
import zipfile

import openpyxl
import xlwt
from xlwt import CompoundDoc

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "workbooks")
# Fixed time stamps in the zip entries: the files only change when this script does.
STAMP = (2024, 1, 1, 0, 0, 0)


def dated(name, epoch1904):
    wb = openpyxl.Workbook()
    if epoch1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "People"
    ws.append(["Name", "Born", "Joined", "Starts", "Stamp", "Amount", "Card"])
    rows = [
        ("Ali", datetime.date(1960, 1, 1), datetime.date(2019, 3, 1), datetime.time(8, 30),
         datetime.datetime(2020, 2, 29, 14, 45, 10), 12.5, 1001),
        ("Sara", datetime.date(1992, 7, 15), datetime.date(2021, 12, 31), datetime.time(17, 0),
         datetime.datetime(1999, 12, 31, 23, 59, 59), 3, 1002),
    ]
    for r in rows:
        ws.append(list(r))
    for row in ws.iter_rows(min_row=2):
        row[1].number_format = "yyyy-mm-dd"          # custom code
        row[2].number_format = "mm-dd-yy"             # built-in id 14
        row[3].number_format = "h:mm AM/PM"           # built-in id 18
        row[4].number_format = "dd/mm/yyyy hh:mm:ss"  # custom date-time
        row[5].number_format = "0.00"
    out = io.BytesIO()
    wb.save(out)
    restamp(out.getvalue(), name)


def restamp(data, name):
    """Rewrites a zip with fixed entry times."""
    src = zipfile.ZipFile(io.BytesIO(data))
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            z.writestr(zipfile.ZipInfo(info.filename, STAMP), src.read(info.filename), zipfile.ZIP_DEFLATED)


MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'


def by_hand(name, sheet, shared=(), styles=None, workbook_pr="", prefix=""):
    """An .xlsx of one sheet "S" with the given sheet XML (sheetData inside)."""
    p = prefix + ":" if prefix else ""
    ns = ('xmlns:%s="http://schemas.openxmlformats.org/spreadsheetml/2006/main"' % prefix) if prefix else MAIN
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "xl/workbook.xml": '<?xml version="1.0"?><%sworkbook %s xmlns:r="%s">%s<%ssheets>'
                           '<%ssheet name="S" sheetId="1" r:id="rId1"/></%ssheets></%sworkbook>'
                           % (p, ns, RELS, workbook_pr, p, p, p, p),
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                                      '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                                      '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
                                      '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/></Relationships>'
                                      % (RELS, RELS, RELS),
        "xl/sharedStrings.xml": '<?xml version="1.0"?><%ssst %s>%s</%ssst>'
                                % (p, ns, "".join("<%ssi><%st>%s</%st></%ssi>" % (p, p, s, p, p) for s in shared), p),
        "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><%sworksheet %s><%ssheetData>%s</%ssheetData></%sworksheet>'
                                    % (p, ns, p, sheet, p, p),
    }
    if styles:
        parts["xl/styles.xml"] = '<?xml version="1.0"?><styleSheet %s>%s</styleSheet>' % (MAIN, styles)
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(zipfile.ZipInfo(part, STAMP), text.encode("utf-8"), zipfile.ZIP_DEFLATED)


def hand_made():
    # Style 0 plain, 1 built-in date (14), 2 custom time, 3 built-in date-time (22).
    styles = ('<numFmts count="1"><numFmt numFmtId="170" formatCode="[$-409]h:mm:ss\\ AM/PM;@"/></numFmts>'
              '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
              '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="22"/></cellXfs>')
    head = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>'
    shared = ["Name", "Born", "Starts", "Stamp"]
    # The 1904 system written as "true"; formula cells keep their cached results;
    # a cell of type "d"; rows and cells without "r".
    by_hand("date1904-formulas.xlsx",
            head + '<row><c t="inlineStr"><is><t>Ali</t></is></c><c s="1"><v>20454</v></c>'
                   '<c s="2"><v>0.354166666666667</v></c><c s="3"><f>B2+C2</f><v>20454.354166666667</v></c></row>'
                   '<row><c t="str"><f>"Sa"&amp;"ra"</f><v>Sara</v></c><c t="d"><v>1992-07-15</v></c>'
                   '<c t="d" s="2"><v>1899-12-31T17:00:00</v></c><c t="d"><v>1999-12-31T23:59:59</v></c></row>',
            shared, styles, '<workbookPr date1904="true"/>')
    # The same sheet with every element prefixed ("x:"), as some writers do.
    by_hand("prefixed.xlsx",
            '<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c></x:row>'
            '<x:row r="2"><x:c r="A2" t="s"><x:v>2</x:v></x:c><x:c r="B2" t="b"><x:v>1</x:v></x:c></x:row>',
            ["Name", "Active", "Omar"], None, "", "x")
    for name, ref in (("shared-too-large.xlsx", "<v>7</v>"), ("shared-not-number.xlsx", "<v>one</v>"),
                      ("shared-missing.xlsx", "")):
        by_hand(name, '<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s">%s</c></row>' % ref,
                ["Name"])
    # Hostile shapes: tiny files declaring huge sheets.
    by_hand("row-99999999.xlsx", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                                 '<row r="99999999"><c r="A99999999"><v>1</v></c></row>', ["Name"])
    by_hand("far-column.xlsx", '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="XFD1"><v>1</v></c></row>'
                               + "".join('<row r="%d"><c r="A%d"><v>%d</v></c><c r="XFD%d"><v>1</v></c></row>'
                                         % (i, i, i, i) for i in range(2, 2000)), ["Name"])
    by_hand("beyond-xfd.xlsx", '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="AAAA1"><v>1</v></c></row>', ["Name"])


def xls_formulas():
    """An .xls whose formula cells hold the results a spreadsheet program saved."""
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Sums")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for c, text in enumerate(["Base", "Triple", "Big", "Label", "Paid", "Error"]):
        ws.write(0, c, text)
    for r, base in ((1, 2), (2, 5)):
        ws.write(r, 0, base)
        ws.write(r, 1, xlwt.Formula("A%d*3" % (r + 1)))
        ws.write(r, 2, xlwt.Formula("A%d>3" % (r + 1)))
        ws.write(r, 3, xlwt.Formula('"n"&A%d' % (r + 1)))
        ws.write(r, 4, xlwt.Formula("A%d+33000" % (r + 1)), date_style)
        ws.write(r, 5, xlwt.Formula("1/0"))
    data = bytearray(wb.get_biff_data())
    results = {}  # (row, col) -> bytes of the result, or text for a STRING record
    for r, base in ((1, 2), (2, 5)):
        results[(r, 1)] = struct.pack("<d", base * 3.0)
        results[(r, 2)] = bytes([1, 0, 1 if base > 3 else 0, 0, 0, 0, 0xFF, 0xFF])
        results[(r, 3)] = "n%d" % base
        results[(r, 4)] = struct.pack("<d", base + 33000.0)
        results[(r, 5)] = bytes([2, 0, 7, 0, 0, 0, 0xFF, 0xFF])
    out = bytearray()
    at = 0
    while at < len(data):
        kind, length = struct.unpack_from("<HH", data, at)
        record = bytearray(data[at:at + 4 + length])
        at += 4 + length
        extra = b""
        if kind == 0x0006:
            row, col = struct.unpack_from("<HH", record, 4)
            result = results.get((row, col))
            if isinstance(result, str):
                record[10:18] = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
                body = struct.pack("<HB", len(result), 0) + result.encode("latin-1")
                extra = struct.pack("<HH", 0x0207, len(body)) + body
            elif result is not None:
                record[10:18] = result
        out += record + extra
    # The sheet is the last part of the stream: only its own offsets moved,
    # and the readers walk its records in order.
    with open(os.path.join(HERE, "formulas.xls"), "wb") as f:
        CompoundDoc.XlsDoc().save(f, bytes(out))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    dated("dates.xlsx", False)
    dated("dates1904.xlsx", True)
    hand_made()
    xls_formulas()
