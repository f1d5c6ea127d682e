#!/usr/bin/python3
"""Writes COUNT contacts as a vCard 3.0 file and COUNT messages as an mbox,
shaped as address books and mail programs write them: folded long lines,
umlauts, two addresses in many cards; in the mail, routing, message-id and
signature headers that name hosts, and a short body.

Usage: generate_records.py BASE COUNT   (writes BASE.vcf and BASE.mbox)
"""
import random
import sys

BASE, COUNT = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261218)
FIRST = ["Anna", "Bernd", "Jürgen", "Zoë", "Max", "Sabine", "Özlem", "Lars"]
LAST = ["Müller", "Schmidt", "Weiß", "Öztürk", "Becker", "Hoffmann", "Koch"]
TLDS = ["de", "com", "at", "ch", "eu", "com.au", "co.uk", "org"]
DOMAINS = [f"{rng.choice(['firma', 'bäckerei', 'handel', 'technik'])}-"
           f"{i}.{rng.choice(TLDS)}" for i in range(120000)]


def person():
    first, last = rng.choice(FIRST), rng.choice(LAST)
    domain = rng.choice(DOMAINS)
    return first, last, f"{first[0].lower()}.{last.lower()}@{domain}", domain


def fold(line):
    """RFC 6350 folding at 75 octets."""
    data = line.encode()
    parts = [data[i:i + 74] for i in range(0, len(data), 74)]
    # Never between the bytes of one character.
    out, carry = [], b""
    for part in parts:
        part = carry + part
        cut = len(part)
        while cut > 0 and (part[cut - 1] & 0xC0) == 0x80:
            cut -= 1
        if cut > 0 and part[cut - 1] >= 0xC0:
            cut -= 1
        if cut == 0:
            cut = len(part)
        out.append(part[:cut])
        carry = part[cut:]
    if carry:
        out.append(carry)
    return b"\r\n ".join(out) + b"\r\n"


def cards(out):
    for i in range(COUNT):
        first, last, address, domain = person()
        lines = [b"BEGIN:VCARD\r\n", b"VERSION:3.0\r\n",
                 fold(f"FN:{first} {last}"),
                 fold(f"N:{last};{first};;;"),
                 fold(f"ORG:{domain.split('.')[0].title()} GmbH"),
                 fold(f"EMAIL;TYPE=INTERNET,WORK:{address}")]
        if i % 3 == 0:
            lines.append(fold(f"EMAIL;TYPE=INTERNET,HOME:{first.lower()}"
                              f".{last.lower()}.privat@{rng.choice(DOMAINS)}"))
        lines += [fold(f"TEL;TYPE=WORK:+49 221 {i:07d}"),
                  fold(f"ADR;TYPE=WORK:;;Hauptstraße {i % 200};Köln;;50667;"
                       "Deutschland"),
                  fold(f"NOTE:Kunde seit {2000 + i % 25}\\, Ansprechpartner "
                       f"für Bestellungen bei {domain}"),
                  b"END:VCARD\r\n"]
        out.write(b"".join(lines))


def mails(out):
    for i in range(COUNT):
        first, last, address, domain = person()
        to = rng.choice(DOMAINS)
        out.write((
            f"From MAILER-DAEMON Thu Dec 17 10:{i % 60:02d}:00 2026\n"
            f"Return-Path: <bounce-{i}@bounces.{domain}>\n"
            f"Received: from mail{i % 97}.{domain} (mail{i % 97}.{domain} "
            f"[192.0.2.{i % 250}])\n\tby mx.meine-firma.de; Thu, 17 Dec 2026\n"
            f"DKIM-Signature: v=1; a=rsa-sha256; d={domain}; s=sel; "
            f"i=@{domain};\n\tbh=abc; b=def\n"
            f"Message-ID: <{i}.{rng.random()}@mail{i % 97}.{domain}>\n"
            f"From: {first} {last} <{address}>\n"
            f"To: Vertrieb <vertrieb@meine-firma.de>\n"
            f"Cc: =?UTF-8?Q?J=C3=BCrgen_Koch?= <j.koch@{to}>\n"
            f"Subject: Anfrage {i}\n"
            f"Date: Thu, 17 Dec 2026 10:00:00 +0100\n\n"
            f"Guten Tag,\nbitte senden Sie uns ein Angebot.\n\n"
            f"Mit freundlichen Grüßen\n{first} {last}\n\n").encode())


with open(BASE + ".vcf", "wb") as f:
    cards(f)
with open(BASE + ".mbox", "wb") as f:
    mails(f)
