#!/usr/bin/env python3
"""Writes the C++ source of the Unicode tables that domain names need.

Reads the Unicode Character Database of Debian's unicode-data package and
derives, for every code point:
  - its IDNA2008 status, by the rules of RFC 5892, section 3;
  - its UTS #46 mapping, non-transitional: NFKC_Casefold, with the
    deviations (sharp s, final sigma, the two joiners) kept and the
    ideographic full stops read as dots;
  - the canonical decompositions, compositions and combining classes that
    NFC needs, and which code points text in NFC keeps as they stand, and the joining types that the joiner rule of RFC 5892
    appendix A.1 needs.

Usage: unicode_tables.py UCD_DIR OUT
"""

import os
import re
import sys

MAX_CODE = 0x110000
BLOCK = 128

# RFC 5892, section 2.6: the code points whose status is fixed by the
# standard itself rather than derived from their properties.
PVALID_EXCEPTIONS = {0x00DF, 0x03C2, 0x06FD, 0x06FE, 0x0F0B, 0x3007}
CONTEXTO_EXCEPTIONS = ({0x00B7, 0x0375, 0x05F3, 0x05F4, 0x30FB} |
                       set(range(0x0660, 0x066A)) | set(range(0x06F0, 0x06FA)))
DISALLOWED_EXCEPTIONS = {0x0640, 0x07FA, 0x302E, 0x302F, 0x3031, 0x3032,
                         0x3033, 0x3034, 0x3035, 0x303B}
# RFC 5892, section 2.5: the blocks whose code points are never valid.
IGNORABLE_BLOCKS = {"Combining Diacritical Marks for Symbols",
                    "Musical Symbols", "Ancient Greek Musical Notation"}
# UTS #46, non-transitional: kept, not mapped.
DEVIATIONS = {0x00DF, 0x03C2, 0x200C, 0x200D}
# UTS #46: the full stops that separate labels as "." does.
FULL_STOPS = {0x3002, 0xFF0E, 0xFF61}

# The bits of a code point's properties byte; the C++ side has the same.
ROLE_VALID, ROLE_MAPPED = 1, 2
WORD = 4
MARK = 8
JOINING_SHIFT = 4
JOINING = {"L": 1, "D": 2, "R": 3, "T": 4}
NFC_STARTER = 128


def records(path):
    """The fields of each data line of a UCD file."""
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    first, _, last = text.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def codes(text):
    return [int(code, 16) for code in text.split()]


def read(ucd):
    general = {}
    combining = {}
    decomposition = {}
    pending_first = None
    for fields in records(os.path.join(ucd, "UnicodeData.txt")):
        code = int(fields[0], 16)
        if fields[1].endswith(", First>"):
            pending_first = code
            continue
        first = pending_first if fields[1].endswith(", Last>") else code
        pending_first = None
        for each in range(first, code + 1):
            general[each] = fields[2]
        if int(fields[3]):
            combining[code] = int(fields[3])
        if fields[5] and not fields[5].startswith("<"):
            decomposition[code] = codes(fields[5])

    def property_set(name, wanted):
        found = set()
        for fields in records(os.path.join(ucd, name)):
            if fields[1] in wanted:
                found.update(code_range(fields[0]))
        return found

    nfkc_cf = {}
    nfc_maybe = set()
    for fields in records(os.path.join(ucd, "DerivedNormalizationProps.txt")):
        if len(fields) >= 3 and fields[1] == "NFKC_CF":
            for code in code_range(fields[0]):
                nfkc_cf[code] = codes(fields[2])
        elif len(fields) >= 3 and fields[1] == "NFC_QC":
            nfc_maybe.update(code_range(fields[0]))
    ignorable = (property_set("DerivedCoreProperties.txt",
                              {"Default_Ignorable_Code_Point"}) |
                 property_set("PropList.txt",
                              {"White_Space", "Noncharacter_Code_Point"}))
    join_control = property_set("PropList.txt", {"Join_Control"})
    old_jamo = property_set("HangulSyllableType.txt", {"L", "V", "T"})
    excluded = property_set("DerivedNormalizationProps.txt",
                            {"Full_Composition_Exclusion"})
    blocks = set()
    for fields in records(os.path.join(ucd, "Blocks.txt")):
        if fields[1] in IGNORABLE_BLOCKS:
            blocks.update(code_range(fields[0]))
    age = {}
    for fields in records(os.path.join(ucd, "DerivedAge.txt")):
        for code in code_range(fields[0]):
            age[code] = tuple(int(part) for part in fields[1].split("."))
    corrected = {int(fields[0], 16) for fields in
                 records(os.path.join(ucd, "NormalizationCorrections.txt"))
                 if tuple(int(part) for part in fields[3].split(".")) >
                 (3, 2, 0)}
    joining = {}
    for fields in records(os.path.join(ucd, "extracted",
                                       "DerivedJoiningType.txt")):
        if fields[1] in JOINING:
            for code in code_range(fields[0]):
                joining[code] = JOINING[fields[1]]
    return dict(general=general, combining=combining,
                decomposition=decomposition, nfkc_cf=nfkc_cf,
                nfc_maybe=nfc_maybe,
                ignorable=ignorable, join_control=join_control,
                old_jamo=old_jamo, excluded=excluded, blocks=blocks,
                joining=joining, age=age, corrected=corrected)


def idna2008_valid(code, ucd):
    """Whether RFC 5892 makes `code` PVALID, CONTEXTJ or CONTEXTO."""
    if code in PVALID_EXCEPTIONS or code in CONTEXTO_EXCEPTIONS:
        return True
    if code in DISALLOWED_EXCEPTIONS:
        return False
    category = ucd["general"].get(code, "Cn")
    if category == "Cn":
        return False
    if code == 0x2D or 0x30 <= code <= 0x39 or 0x61 <= code <= 0x7A:
        return True
    if code in ucd["join_control"]:
        return True
    if code in ucd["nfkc_cf"]:
        return False  # unstable
    if (code in ucd["ignorable"] or code in ucd["blocks"] or
            code in ucd["old_jamo"]):
        return False
    return category in {"Ll", "Lu", "Lo", "Nd", "Lm", "Mn", "Mc"}


def mapping_of(code, ucd):
    """The UTS #46 mapping of `code`, or None where it stays as it is."""
    if code in FULL_STOPS:
        return [0x2E]
    if code in DEVIATIONS or code not in ucd["nfkc_cf"]:
        return None
    return [0x2E if c in FULL_STOPS else c for c in ucd["nfkc_cf"][code]]


def mapping_allowed(code, mapping, ucd):
    """Whether `code` is mapped rather than refused. UTS #46 never maps
    onto a dot what is no full stop and, for IDNA2003's sake, neither a
    code point whose normalization was corrected after Unicode 3.2 nor one
    of Unicode 3.2 onto code points that came later. What it maps to
    nothing ends a domain here, as invisible text copied along does."""
    if not mapping or code in ucd["corrected"]:
        return False
    if code not in FULL_STOPS and 0x2E in mapping:
        return False
    old = ucd["age"].get(code, (99, 0)) <= (3, 2)
    return not (old and any(ucd["age"].get(c, (99, 0)) > (3, 2)
                            for c in mapping))


def properties(ucd):
    props = [0] * MAX_CODE
    mappings = {}
    for code in range(MAX_CODE):
        category = ucd["general"].get(code, "Cn")
        word = category[0] in "LMN"
        value = (WORD if word else 0) | (MARK if category[0] == "M" else 0)
        value |= ucd["joining"].get(code, 0) << JOINING_SHIFT
        if code not in ucd["combining"] and code not in ucd["nfc_maybe"]:
            value |= NFC_STARTER
        if word or code in ucd["join_control"] or code in FULL_STOPS:
            mapping = mapping_of(code, ucd)
            if mapping is None:
                if idna2008_valid(code, ucd):
                    value |= ROLE_VALID
            elif (mapping_allowed(code, mapping, ucd) and
                  all(c == 0x2E or idna2008_valid(c, ucd) for c in mapping)):
                value |= ROLE_MAPPED
                mappings[code] = mapping
        props[code] = value
    return props, mappings


def full_decomposition(code, decomposition):
    if code not in decomposition:
        return [code]
    return [part for c in decomposition[code]
            for part in full_decomposition(c, decomposition)]


def compositions(ucd):
    pairs = {}
    for code, parts in ucd["decomposition"].items():
        if len(parts) == 2 and code not in ucd["excluded"]:
            pairs[(parts[0] << 21) | parts[1]] = code
    return pairs


def array(kind, name, values, per_line=12):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("    " + ", ".join(values[start:start + per_line]) + ",")
    return "constexpr %s %s[] = {\n%s\n};\n" % (kind, name, "\n".join(lines))


def pooled(name, table):
    """A sorted key array, and offsets into one pool of code points."""
    keys = sorted(table)
    pool, starts = [], [0]
    for key in keys:
        pool.extend(table[key])
        starts.append(len(pool))
    return (array("char32_t", "k%sKeys" % name, ["0x%X" % k for k in keys]) +
            array("std::uint32_t", "k%sStarts" % name, [str(s) for s in starts]) +
            array("char32_t", "k%sPool" % name,
                  ["0x%X" % c for c in pool] or ["0"]))


def main():
    ucd_dir, out = sys.argv[1], sys.argv[2]
    ucd = read(ucd_dir)
    props, mappings = properties(ucd)

    blocks, index = [], []
    seen = {}
    for start in range(0, MAX_CODE, BLOCK):
        block = tuple(props[start:start + BLOCK])
        if block not in seen:
            seen[block] = len(blocks)
            blocks.append(block)
        index.append(seen[block])
    decompositions = {code: full_decomposition(code, ucd["decomposition"])
                      for code in ucd["decomposition"]}
    pairs = compositions(ucd)
    combining = sorted(ucd["combining"].items())

    with open(ucd_dir + "/ReadMe.txt", encoding="utf-8") as readme:
        version = re.search(r"Version (\d+\.\d+\.\d+)", readme.read())

    text = [
        "// Made by core/generators/unicode_tables.py from the Unicode Character\n"
        "// Database %s in %s.\n" % (version.group(1) if version else "",
                                     ucd_dir),
        "#include \"core/internal/base/unicode_data.h\"\n\n"
        "#include <algorithm>\n#include <cstdint>\n\n"
        "namespace core::internal::unicode {\nnamespace {\n\n",
        "constexpr int kBlockBits = %d;\n" % (BLOCK.bit_length() - 1),
        array("std::uint16_t", "kBlockOf", [str(i) for i in index], 16),
        array("std::uint8_t", "kProperties",
              [str(v) for block in blocks for v in block], 32),
        pooled("Mapping", mappings),
        pooled("Decomposition", decompositions),
        array("std::uint64_t", "kCompositionKeys",
              ["0x%XULL" % k for k in sorted(pairs)], 6),
        array("char32_t", "kCompositions",
              ["0x%X" % pairs[k] for k in sorted(pairs)]),
        array("char32_t", "kCombiningCodes",
              ["0x%X" % code for code, _ in combining]),
        array("std::uint8_t", "kCombiningClasses",
              [str(value) for _, value in combining], 24),
        CODE,
    ]
    with open(out + ".new", "w", encoding="utf-8") as source:
        source.write("".join(text))
    if not os.path.exists(out) or open(out).read() != "".join(text):
        os.replace(out + ".new", out)
    else:
        os.remove(out + ".new")


CODE = """
template <typename Keys>
std::ptrdiff_t IndexOf(const Keys& keys, auto key) {
  const auto* found = std::lower_bound(std::begin(keys), std::end(keys), key);
  if (found == std::end(keys) || *found != key) return -1;
  return found - std::begin(keys);
}

std::u32string_view Pooled(const char32_t* pool, const std::uint32_t* starts,
                           std::ptrdiff_t at) {
  return {pool + starts[at], starts[at + 1] - starts[at]};
}

}  // namespace

std::uint8_t PropertiesOf(char32_t code) {
  if (code >= 0x110000) return 0;
  return kProperties[(std::size_t{kBlockOf[code >> kBlockBits]}
                      << kBlockBits) |
                     (code & ((1u << kBlockBits) - 1))];
}

std::u32string_view MappingOf(char32_t code) {
  const std::ptrdiff_t at = IndexOf(kMappingKeys, code);
  return at < 0 ? std::u32string_view() : Pooled(kMappingPool, kMappingStarts, at);
}

std::u32string_view DecompositionOf(char32_t code) {
  const std::ptrdiff_t at = IndexOf(kDecompositionKeys, code);
  return at < 0 ? std::u32string_view()
                : Pooled(kDecompositionPool, kDecompositionStarts, at);
}

char32_t CompositionOf(char32_t first, char32_t second) {
  const std::ptrdiff_t at = IndexOf(
      kCompositionKeys, (std::uint64_t{first} << 21) | std::uint64_t{second});
  return at < 0 ? 0 : kCompositions[at];
}

std::uint8_t CombiningClassOf(char32_t code) {
  const std::ptrdiff_t at = IndexOf(kCombiningCodes, code);
  return at < 0 ? 0 : kCombiningClasses[at];
}

}  // namespace core::internal::unicode
"""

if __name__ == "__main__":
    main()
