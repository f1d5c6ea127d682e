#!/usr/bin/python3
"""Writes the contact cards, directory exports, mail and JSON the tests read,
each beside the domains it must give.

NAME.EXT with NAME.domains: the file, written by another program (vobject,
python-ldap's ldif, Python's email and mailbox, json, gzip), and one line
"domain;count" per domain its addresses give, counting each distinct address
of a record once, as address mode counts a line.

Usage: make_records.py OUTPUT_FOLDER
"""
import collections
import email.message
import email.policy
import gzip
import io
import json
import mailbox
import os
import sys

import ldif
import vobject

OUT = sys.argv[1]

# The people of every export: display names and addresses with umlauts,
# long domains that lines fold, and one address in two cases.
PEOPLE = [
    ("Hans Müller", ["hans.mueller@bäckerei-müller.de"]),
    ("Koala Imports", ["sales.department.team@koala-imports-and-exports.com.au",
                       "SALES.department.team@Koala-Imports-and-Exports.com.au"]),
    ("Zoë Ångström", ["zoe@ångström.se", "z.angstrom@firma.de"]),
    ("Renée O'Neil", ["renee.o-neil+newsletter@a-very-long-company-name-"
                      "that-folds-over-lines.example.de"]),
    ("Max Mustermann", ["max@firma.de"]),
]


def put(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def domains_of(records):
    """Each record's distinct addresses (local parts without regard to case)
    give their domain once."""
    counts = collections.Counter()
    for addresses in records:
        seen = {(a.split("@")[0].lower(), a.split("@")[1].lower())
                for a in addresses}
        for _, domain in seen:
            counts[domain] += 1
    return counts


def put_expected(name, records):
    lines = [f"{d};{n}\n" for d, n in sorted(domains_of(records).items())]
    put(name + ".domains", "".join(lines).encode())


def vcards():
    out = io.StringIO()
    for name, addresses in PEOPLE:
        card = vobject.vCard()
        card.add("fn").value = name
        card.add("n").value = vobject.vcard.Name(family=name.split()[-1],
                                                 given=name.split()[0])
        for address in addresses:
            card.add("email").value = address
        card.add("note").value = "Rückruf bitte, Zentrale: info@ändern-nicht-mit-@"
        out.write(card.serialize())
    text = out.getvalue()
    assert "\r\n " in text, "vobject folds long lines"
    return text.encode()


def ldif_export():
    out = io.StringIO()
    writer = ldif.LDIFWriter(out, cols=76)
    for name, addresses in PEOPLE:
        # The entry's name repeats its first address, as address books write.
        dn = f"cn={name},mail={addresses[0]}"
        writer.unparse(dn, {
            "objectclass": [b"top", b"person", b"inetOrgPerson"],
            "cn": [name.encode()],
            "mail": [a.encode() for a in addresses],
        })
    text = out.getvalue()
    assert "mail:: " in text, "ldif writes non-ASCII values in Base64"
    return text.encode()


def message(i, name, addresses):
    msg = email.message.EmailMessage(policy=email.policy.SMTP)
    msg["From"] = email.headerregistry.Address(
        display_name=name, username=addresses[0].split("@")[0],
        domain=addresses[0].split("@")[1])
    msg["To"] = "Empfänger Ärger <ich@meine-firma.de>"
    if len(addresses) > 1:
        msg["Cc"] = ", ".join(addresses[1:])
    if i % 2:
        msg["Resent-To"] = "Weiterleitung <weiter@umleitung.de>"
    msg["Subject"] = "Grüße zum Jahresende"
    msg["Message-ID"] = f"<{i}.abc@am6pr05mb5460.eurprd05.prod.outlook.com>"
    msg["References"] = "<x@mail143.atl121.mcdlv.net>"
    msg["Return-Path"] = "<bounce-123@bounces.versand.example.com>"
    msg["DKIM-Signature"] = "v=1; d=signatur.example.net; i=@signatur.example.net"
    msg.set_content("Hallo,\nschreiben Sie an body@im-text.de.\n\nFrom here on\n")
    return msg


def mail_records():
    records = []
    for i, (name, addresses) in enumerate(PEOPLE):
        record = list(addresses) + ["ich@meine-firma.de"]
        if i % 2:
            record.append("weiter@umleitung.de")
        records.append(record)
    return records


def mbox_export():
    path = os.path.join(OUT, "mailbox.mbox")
    if os.path.exists(path):
        os.remove(path)
    box = mailbox.mbox(path)
    for i, (name, addresses) in enumerate(PEOPLE):
        box.add(message(i, name, addresses))
    box.flush()
    box.close()
    with open(path, "rb") as f:
        data = f.read()
    assert b"=?utf-8?" in data.lower(), "email encodes names by RFC 2047"
    return data


def json_export():
    rows = [{"name": n, "emails": a, "firma": {"ort": "Köln"}} for n, a in PEOPLE]
    text = json.dumps({"export": "CRM", "kontakte": rows}, indent=2)
    assert "\\u00e4" in text, "json escapes non-ASCII"
    # Some shops escape the "@" too.
    return text.replace("max@firma.de", "max\\u0040firma.de").encode()


def main():
    os.makedirs(OUT, exist_ok=True)
    cards = vcards()
    put("vobject.vcf", cards)
    put_expected("vobject", [a for _, a in PEOPLE])
    put("vobject.vcf.gz", gzip.compress(cards))
    put_expected("vobject.vcf", [a for _, a in PEOPLE])
    put("ldif.ldif", ldif_export())
    put_expected("ldif", [a for _, a in PEOPLE])
    mbox_export()
    put_expected("mailbox", mail_records())
    put("nachricht.eml", bytes(message(1, *PEOPLE[1])))
    put_expected("nachricht", mail_records()[1:2])
    put("kontakte.json", json_export())
    put_expected("kontakte", [a for _, a in PEOPLE])
    # Plain lines compressed: both modes read them. Two members, as
    # `cat a.gz b.gz` makes: one text.
    lines = "".join(f"{a}\r\n" for _, addresses in PEOPLE for a in addresses)
    half = len(lines) // 2
    put("adressen.txt.gz", gzip.compress(lines[:half].encode()) +
        gzip.compress(lines[half:].encode()))
    put_expected("adressen.txt", [[a] for _, a2 in PEOPLE for a in a2])
    # Cut short, and a bomb behind an address: what comes first still counts.
    many = "".join(f"kunde{i}@firma{i % 100}.de\n" for i in range(20000))
    put("abgeschnitten.txt.gz", gzip.compress(many.encode())[:-4000])
    # A NUL byte in line 602, past the first chunk read, counted as the
    # text is inflated.
    put("abbruch.txt.gz",
        gzip.compress(b"a@b.de\r\n" + b"c@d.de\n" * 600 + b"x\0y@z.de\n"))
    put("bombe.txt.gz", gzip.compress(b"erste@zeile.de\n" + bytes(100 << 20)))


main()
