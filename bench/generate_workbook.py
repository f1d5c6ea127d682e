#!/usr/bin/python3
"""Writes one address list three ways, for timing workbooks against text:
BASE.xlsx as Excel writes it (shared strings, three columns: name,
address, city), BASE.ods as LibreOffice writes it, and BASE.tsv, the same
rows as tab-separated text.

Usage: generate_workbook.py BASE ROWS
"""
import random
import sys
import zipfile
from xml.sax.saxutils import escape

base, rows = sys.argv[1], int(sys.argv[2])
random.seed(7)
FIRST = ["Anna", "Bernd", "Claudia", "Dieter", "Eva", "Frank", "Gisela",
         "Hans", "Ingrid", "Jürgen", "Karin", "Lars", "Monika", "Norbert",
         "Petra", "Ralf", "Sabine", "Thomas", "Ute", "Werner"]
LAST = ["Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer",
        "Wagner", "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer",
        "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann"]
CITIES = ["Berlin", "Hamburg", "München", "Köln", "Frankfurt", "Stuttgart",
          "Düsseldorf", "Leipzig", "Dortmund", "Essen", "Bremen", "Dresden"]
TLDS = ["de", "de", "de", "com", "at", "ch", "eu", "net"]
domains = ["firma%d-%s.%s" % (i, random.choice(LAST).lower().replace("ü", "ue")
                               .replace("ä", "ae").replace("ö", "oe"),
                              random.choice(TLDS)) for i in range(rows // 8 + 1)]


def row(i):
    first, last = random.choice(FIRST), random.choice(LAST)
    name = "%s %s %d" % (first, last, i)
    address = "%s.%s%d@%s" % (first.lower(), last.lower(), i, random.choice(domains))
    return [name, address, random.choice(CITIES)]


table = [row(i) for i in range(rows)]
with open(base + ".tsv", "w", encoding="utf-8", newline="\n") as tsv:
    for cells in table:
        tsv.write("\t".join(cells) + "\n")

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE = "http://schemas.openxmlformats.org/package/2006/relationships"
index = {}
strings = []


def shared(text):
    if text not in index:
        index[text] = len(strings)
        strings.append(text)
    return index[text]


def sheet_rows():
    for r, cells in enumerate(table, 1):
        yield '<row r="%d" spans="1:3" x14ac:dyDescent="0.25">' % r
        for c, text in enumerate(cells):
            yield '<c r="%s%d" t="s"><v>%d</v></c>' % ("ABC"[c], r, shared(text))
        yield "</row>"


with zipfile.ZipFile(base + ".xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (PACKAGE, RELS))
    z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Kontakte" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, RELS))
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (PACKAGE, RELS, RELS))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<worksheet xmlns="%s" xmlns:r="%s" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"><dimension ref="A1:C%d"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15" x14ac:dyDescent="0.25"/><sheetData>' % (MAIN, RELS, rows)
             + "".join(sheet_rows()) + "</sheetData></worksheet>")
    z.writestr("xl/worksheets/sheet1.xml", sheet)
    z.writestr("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<sst xmlns="%s" count="%d" uniqueCount="%d">' % (MAIN, 3 * rows, len(strings)) + "".join("<si><t>%s</t></si>" % escape(s) for s in strings) + "</sst>")

ODS = "application/vnd.oasis.opendocument.spreadsheet"
with zipfile.ZipFile(base + ".ods", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), ODS)
    z.writestr("META-INF/manifest.xml", '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type="%s"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>' % ODS)
    z.writestr("content.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"><office:body><office:spreadsheet><table:table table:name="Kontakte"><table:table-column table:number-columns-repeated="3"/>'
               + "".join('<table:table-row table:style-name="ro1">' + "".join('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(t) for t in cells) + "</table:table-row>" for cells in table)
               + '<table:table-row table:number-rows-repeated="%d"><table:table-cell table:number-columns-repeated="1024"/></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>' % (1048576 - rows if rows < 1048576 else 1))
