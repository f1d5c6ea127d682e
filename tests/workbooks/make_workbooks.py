#!/usr/bin/python3
"""Writes the workbooks the tests read, each beside what it must give.

NAME.xlsx or NAME.ods with NAME.tsv: the workbook and its rows as
tab-separated text, one line per row that has text. The workbooks come from
openpyxl; what it cannot write (shared strings, rich text, Strict OOXML, the
forms of ZIP archives, OpenDocument) is made from its files with zipfile.
Each archive is read back by zipfile before it is kept.

NAME.xlsx (or .xls) with NAME.message: a bad or hostile file and the words
its message must hold.

Usage: make_workbooks.py OUTPUT_FOLDER
"""
import io
import os
import re
import struct
import sys
import zipfile
import zlib

import openpyxl

OUT = sys.argv[1]
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def put(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def cell_text(value):
    if value is None:
        return ""
    text = str(value)
    return text.replace("\r\n", " ").replace("\r", " ").replace("\n", " ").replace("\t", " ")


def export(book_bytes):
    """The rows as a spreadsheet's tab-separated export gives them, read by
    openpyxl: trailing empty cells left out, rows without text too."""
    book = openpyxl.load_workbook(io.BytesIO(book_bytes), data_only=True)
    lines = []
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            cells = [cell_text(v) for v in row]
            while cells and cells[-1] == "":
                cells.pop()
            if cells:
                lines.append("\t".join(cells))
    return "".join(line + "\n" for line in lines).encode()


def entries(book_bytes):
    with zipfile.ZipFile(io.BytesIO(book_bytes)) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def rezip(parts, **options):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, **options) as z:
        for name, data in parts:
            z.writestr(name, data)
    return out.getvalue()


def checked(archive):
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.testzip() is None
    return archive


def many_rows_book():
    """Enough rows that a sheet is read while its shared strings still are."""
    book = openpyxl.Workbook()
    sheet = book.active
    for i in range(20000):
        sheet.append(["Kunde %d" % i, "k%d@firma%d.de" % (i, i % 997), "Ort %d" % (i % 50)])
    out = io.BytesIO()
    book.save(out)
    return out.getvalue()


def openpyxl_book():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Kunden"
    sheet.append(["Name", "E-Mail", "Ort"])
    sheet.append(["Müller & Söhne", "info@bäckerei-müller.de", "Köln"])
    sheet.append([])
    sheet.append(["Zeile\r\nUmbruch", "a@firma.de", 42])
    sheet.append([None, None, "x@rechts.de"])
    sheet.append(["", 1.5, None, "   "])
    sheet.append(["<b>&amp;</b>", "Tab\tin der Zelle"])
    second = book.create_sheet("Zwei")
    second["C3"] = "x@zwei.de"
    second["A5"] = "letzte Zeile"
    out = io.BytesIO()
    book.save(out)
    return out.getvalue()


def with_shared_strings(book_bytes, extra_strings=()):
    """The workbook as spreadsheet programs write it: each text once, in the
    shared strings, and the cells pointing to it."""
    strings = []
    index = {}

    def share(match):
        text = match.group(2).decode()
        if text not in index:
            index[text] = len(strings)
            strings.append('<si><t xml:space="preserve">%s</t></si>' % text)
        return b'<c %s t="s"><v>%d</v></c>' % (match.group(1), index[text])

    parts = []
    for name, data in entries(book_bytes):
        if name.startswith("xl/worksheets/"):
            data = re.sub(rb'<c ([^>]*?) t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>',
                          share, data, flags=re.S)
        parts.append([name, data])
    for extra in extra_strings:
        strings.append(extra)
    shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
              % (MAIN, len(strings), len(strings), "".join(strings)))
    for part in parts:
        if part[0] == "xl/_rels/workbook.xml.rels":
            part[1] = part[1].replace(
                b"</Relationships>",
                ('<Relationship Type="%s/sharedStrings" Target="sharedStrings.xml" '
                 'Id="rId99"/></Relationships>' % RELS).encode())
        if part[0] == "[Content_Types].xml":
            part[1] = part[1].replace(
                b"</Types>",
                b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts.append(["xl/sharedStrings.xml", shared.encode()])
    return rezip(parts)


def with_rows(book_bytes, sheet, rows_xml):
    """Adds rows, written as XML, at the end of a sheet's data."""
    return rezip([(n, d.replace(b"</sheetData>", rows_xml.encode() + b"</sheetData>")
                   if n == sheet else d) for n, d in entries(book_bytes)])


def strict(book_bytes):
    """Strict OOXML: the same parts in its namespaces."""
    names = [(MAIN.encode(), b"http://purl.oclc.org/ooxml/spreadsheetml/main"),
             (RELS.encode(), b"http://purl.oclc.org/ooxml/officeDocument/relationships")]
    parts = []
    for name, data in entries(book_bytes):
        for old, new in names:
            data = data.replace(old, new)
        parts.append((name, data))
    return rezip(parts)


def unseekable(book_bytes):
    """As a program writes that streams its archive: sizes and CRC in a data
    descriptor behind each entry, zero in its local header."""
    class Stream(io.RawIOBase):
        def __init__(self):
            self.data = bytearray()

        def writable(self):
            return True

        def write(self, b):
            self.data += b
            return len(b)

    stream = Stream()
    with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries(book_bytes):
            with z.open(name, "w") as f:
                f.write(data)
    return bytes(stream.data)


def filled_local_headers(archive):
    """Data descriptors whose flag is set while the local headers hold the
    sizes and CRC all the same, as some writers leave them."""
    data = bytearray(archive)
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        for info in z.infolist():
            assert info.flag_bits & 0x08
            struct.pack_into("<III", data, info.header_offset + 14,
                             info.CRC, info.compress_size, info.file_size)
    return bytes(data)


def zip64(parts):
    """Every entry with ZIP64 fields, and the ZIP64 end records."""
    out = bytearray()
    central = bytearray()
    for name, data in parts:
        packed = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = packed.compress(data) + packed.flush()
        crc = zlib.crc32(data)
        offset = len(out)
        extra = struct.pack("<HHQQ", 1, 16, len(data), len(packed))
        out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0, 8, 0, 0, crc,
                           0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra))
        out += name.encode() + extra + packed
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(packed), offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45, 45, 0, 8, 0,
                               0, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name),
                               len(extra), 0, 0, 0, 0, 0xFFFFFFFF)
        central += name.encode() + extra
    start = len(out)
    out += central
    end64 = len(out)
    out += struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 45, 45, 0, 0, len(parts),
                       len(parts), len(central), start)
    out += struct.pack("<IIQI", 0x07064b50, 0, end64, 1)
    out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF,
                       0xFFFFFFFF, 0xFFFFFFFF, 0)
    return bytes(out)


def cp437_sheet_name(book_bytes):
    """The sheet's part named "xl/worksheets/Übersicht.xml" in code page 437,
    without the UTF-8 flag, and its relationship percent-encoded."""
    placeholder = "xl/worksheets/Ubersicht.xml"
    parts = []
    for name, data in entries(book_bytes):
        if name == "xl/worksheets/sheet1.xml":
            name = placeholder
        if name == "xl/_rels/workbook.xml.rels":
            data = data.replace(b"/xl/worksheets/sheet1.xml",
                                b"worksheets/%C3%9Cbersicht.xml")
        if name == "[Content_Types].xml":
            data = data.replace(b"/xl/worksheets/sheet1.xml",
                                b"/xl/worksheets/%C3%9Cbersicht.xml")
        parts.append((name, data))
    archive = bytearray(rezip(parts))
    at = archive.find(placeholder.encode())
    while at >= 0:
        archive[at + len("xl/worksheets/")] = 0x9A  # Ü in code page 437
        at = archive.find(placeholder.encode(), at + 1)
    with zipfile.ZipFile(io.BytesIO(bytes(archive))) as z:
        assert "xl/worksheets/Übersicht.xml" in z.namelist()
    return bytes(archive)


def sheets_reordered(book_bytes):
    """The workbook's second sheet listed first, its part still sheet2.xml."""
    parts = []
    for name, data in entries(book_bytes):
        if name == "xl/workbook.xml":
            sheets = re.findall(rb"<sheet [^>]*/>", data)
            data = data.replace(sheets[0] + sheets[1], sheets[1] + sheets[0])
        parts.append((name, data))
    return rezip(parts)


ODS_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content
 xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3">
<office:body><office:spreadsheet>
<table:table table:name="Kunden">
<table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell><table:table-cell><text:p>E-Mail</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Jörg<text:s text:c="3"/>Weiß</text:p></table:table-cell><table:table-cell><text:p><text:span>info@</text:span><text:a xlink:href="mailto:x" xmlns:xlink="http://www.w3.org/1999/xlink">straße.de</text:a></text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="2"/><table:table-cell><text:p>eins</text:p><text:p>zwei<text:line-break/>drei<text:tab/>vier</text:p><office:annotation><dc:creator>A</dc:creator><text:p>Notiz@nicht.de</text:p></office:annotation></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"><text:p>x@wieder.de</text:p></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Zwei"><table:table-row><table:table-cell><text:p>&lt;a&gt; &amp; &#228;&#x00FC;</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>
"""

ODS_LINES = ["Name\tE-Mail", "Jörg   Weiß\tinfo@straße.de",
             "\t\teins zwei drei vier", "x@wieder.de\tx@wieder.de\t\t42",
             "x@wieder.de\tx@wieder.de\t\t42", "<a> & äü"]


def flipped_byte(book_bytes):
    """A sheet stored, not deflated, with one letter of its text changed
    after its CRC was taken: well-formed XML that only the CRC tells."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries(book_bytes):
            z.writestr(name, data, zipfile.ZIP_STORED
                       if name == "xl/worksheets/sheet1.xml" else zipfile.ZIP_DEFLATED)
    archive = bytearray(out.getvalue())
    at = archive.find(b"x@rechts.de")
    assert at > 0
    archive[at] = ord("y")
    return bytes(archive)


def ods():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"),
                   "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", ODS_CONTENT)
        z.writestr("META-INF/manifest.xml", "<manifest/>")
    return out.getvalue()


def compound_file(stream_names):
    """An OLE compound file whose directory names `stream_names`."""
    header = bytearray(512)
    header[:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHH", header, 24, 0x3E, 3, 0xFFFE)
    struct.pack_into("<H", header, 30, 9)
    directory = bytearray()
    for kind, name in [(5, "Root Entry")] + [(2, n) for n in stream_names]:
        entry = bytearray(128)
        encoded = name.encode("utf-16-le")
        entry[:len(encoded)] = encoded
        struct.pack_into("<HB", entry, 64, len(encoded) + 2, kind)
        directory += entry
    directory += bytes(512 - len(directory) % 512)
    return bytes(header + directory + bytes(4096))


def overlapping(book_bytes):
    """A sheet's entry whose stored bytes hold the other sheet's entry: two
    entries of one archive over the same bytes."""
    parts = dict(entries(book_bytes))
    inner = zipfile.ZipInfo("xl/worksheets/sheet1.xml")
    inner_bytes = io.BytesIO()
    with zipfile.ZipFile(inner_bytes, "w") as z:
        z.writestr(inner, parts["xl/worksheets/sheet1.xml"])
    inner_local = inner_bytes.getvalue()
    inner_local = inner_local[:inner_local.find(b"PK\x01\x02")]
    out = bytearray()
    central = bytearray()

    def local(name, data, crc, size):
        offset = len(out)
        out.extend(struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 0, 0, 0, crc,
                               size, size, len(name), 0) + name.encode() + data)
        return offset

    def listed(name, crc, size, offset):
        central.extend(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 0,
                                   0, 0, crc, size, size, len(name), 0, 0, 0, 0,
                                   0, offset) + name.encode())

    outer_name = "xl/worksheets/sheet2.xml"
    outer_at = local(outer_name, inner_local, zlib.crc32(inner_local), len(inner_local))
    listed(outer_name, zlib.crc32(inner_local), len(inner_local), outer_at)
    sheet1 = parts["xl/worksheets/sheet1.xml"]
    listed("xl/worksheets/sheet1.xml", zlib.crc32(sheet1), len(sheet1),
           outer_at + 30 + len(outer_name))
    for name, data in parts.items():
        if name.startswith("xl/worksheets/"):
            continue
        listed(name, zlib.crc32(data), len(data), local(name, data, zlib.crc32(data), len(data)))
    start = len(out)
    count = len(parts)
    out += central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, count, count,
                                 len(central), start, 0)
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    book = openpyxl_book()
    lines = export(book)
    rich = ['<si><r><rPr><b/></rPr><t>Fett</t></r><r><t xml:space="preserve"> und normal'
            '</t></r><rPh sb="0" eb="1"><t>フリガナ</t></rPh></si>',
            "<si><t>Zeile_x000D__x000A_zwei_x005F_x0041_ &#x1F600;_xD83D__xDE00_</t></si>"]
    shared = with_shared_strings(book, rich)
    count = len(re.findall(rb"<si>", entries(shared)[-1][1]))
    shared = with_rows(shared, "xl/worksheets/sheet1.xml",
                       '<row r="20"><c r="B20" t="s"><v>%d</v></c><c r="D20" t="s">'
                       '<v>%d</v></c><c r="E20"><f>1+2</f><v>3</v></c>'
                       '<c r="F20" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r>'
                       '</is></c></row>' % (count - 2, count - 1))
    # The row added at the end of the first sheet.
    rich_line = "\tFett und normal\t\tZeile zwei_x0041_ \U0001F600\U0001F600\t3\tinline\n"
    first_sheet_end = lines.index(b"\t\tx@zwei.de")
    shared_expected = (lines[:first_sheet_end] + rich_line.encode() +
                       lines[first_sheet_end:])
    cases = {
        "openpyxl.xlsx": (book, lines),
        "gemeinsame_texte.xlsx": (shared, shared_expected),
        "strict.xlsx": (strict(shared), shared_expected),
        "zip64.xlsx": (zip64(entries(book)), lines),
        "datendeskriptor.xlsx": (unseekable(book), lines),
        "datendeskriptor_gefuellt.xlsx": (filled_local_headers(unseekable(book)), lines),
        "cp437.xlsx": (cp437_sheet_name(book), lines),
        "ods.ods": (ods(), "".join(l + "\n" for l in ODS_LINES).encode()),
    }
    many = many_rows_book()
    cases["viele_zeilen.xlsx"] = (with_shared_strings(many), export(many))
    reordered = sheets_reordered(book)
    cases["reihenfolge.xlsx"] = (reordered, export(reordered))
    assert cases["reihenfolge.xlsx"][1] != lines
    for name, (archive, expected) in cases.items():
        put(name, checked(archive))
        put(os.path.splitext(name)[0] + ".tsv", expected)

    bomb_sheet = (b'<worksheet xmlns="%s"><sheetData><row><c t="inlineStr"><is><t>'
                  % MAIN.encode() + b" " * (64 << 20) + b"</t></is></c></row></sheetData></worksheet>")
    hostile = {
        "bombe.xlsx": (rezip([(n, bomb_sheet if n == "xl/worksheets/sheet1.xml" else d)
                              for n, d in entries(book)]), "mehr als 250-mal so groß"),
        "ueberlappung.xlsx": (overlapping(book), "überlappt"),
        "abgeschnitten.xlsx": (book[:len(book) * 2 // 3], "beschädigt: Inhaltsverzeichnis"),
        "verschluesselt.xlsx": (compound_file(["EncryptionInfo", "EncryptedPackage"]),
                                "verschlüsselt; bitte ohne Kennwort speichern"),
        "alt.xls": (compound_file(["Workbook", "\x05SummaryInformation"]),
                    "alte Excel-Datei (.xls); bitte als .xlsx speichern"),
        "pruefsumme.xlsx": (flipped_byte(book), "beschädigt: xl/worksheets/sheet1.xml"),
        "kaputt.xlsx": (rezip([(n, d[:len(d) // 2] if n == "xl/worksheets/sheet1.xml" else d)
                               for n, d in entries(book)]),
                        "beschädigt: xl/worksheets/sheet1.xml"),
        "dtd.xlsx": (rezip([(n, b'<!DOCTYPE w [<!ENTITY e SYSTEM "file:///etc/passwd">]>' + d
                             if n == "xl/worksheets/sheet1.xml" else d)
                            for n, d in entries(book)]),
                     "beschädigt: xl/worksheets/sheet1.xml"),
        "archiv.zip": (rezip([("liesmich.txt", b"a@b.de\n")]), "ZIP-Archiv, aber keine Tabelle"),
    }
    for name, (data, message) in hostile.items():
        put(name, data)
        put(os.path.splitext(name)[0] + ".message", message.encode())


main()
