#!/usr/bin/env python3
"""Writes Brotli's static dictionary and word transforms as a C++ source.

The data comes from the installed libbrotlicommon rather than from a typed-in
table: the dictionary bytes and their per-length layout are read through
BrotliGetDictionary(), and each of the word transforms is recovered by running
BrotliTransformDictionaryWord() on probe words and reading off the prefix, the
operation applied to the word and the suffix.

Usage: gen_brotli_dictionary.py OUTPUT.cpp
"""

import ctypes
import sys

import brotli_library

EXPECTED_DICTIONARY_SIZE = 122784
TRANSFORM_COUNT = 121
MIN_WORD_LENGTH = 4
MAX_WORD_LENGTH = 24


class Dictionary(ctypes.Structure):
    _fields_ = [
        ("size_bits_by_length", ctypes.c_uint8 * 32),
        ("offsets_by_length", ctypes.c_uint32 * 32),
        ("data_size", ctypes.c_size_t),
        ("data", ctypes.POINTER(ctypes.c_uint8)),
    ]


def load_library():
    return brotli_library.load("common", "gen_brotli_dictionary")


def read_dictionary(lib):
    lib.BrotliGetDictionary.restype = ctypes.POINTER(Dictionary)
    dictionary = lib.BrotliGetDictionary().contents
    if dictionary.data_size != EXPECTED_DICTIONARY_SIZE:
        sys.exit(f"gen_brotli_dictionary: dictionary has {dictionary.data_size} bytes, "
                 f"expected {EXPECTED_DICTIONARY_SIZE}")
    data = ctypes.string_at(dictionary.data, dictionary.data_size)
    size_bits = list(dictionary.size_bits_by_length)
    offsets = list(dictionary.offsets_by_length)
    # The layout must tile the data exactly, or the tables do not describe it.
    end = 0
    for length in range(MIN_WORD_LENGTH, MAX_WORD_LENGTH + 1):
        if size_bits[length] == 0 or offsets[length] != end:
            sys.exit(f"gen_brotli_dictionary: unexpected layout at word length {length}")
        end += length << size_bits[length]
    if end != len(data):
        sys.exit("gen_brotli_dictionary: word layout does not cover the dictionary")
    return data, size_bits, offsets


def transform(lib, transforms, word, index):
    # Room for the longest prefix and suffix of any transform.
    out = (ctypes.c_uint8 * (len(word) + 64))()
    src = (ctypes.c_uint8 * len(word)).from_buffer_copy(word)
    n = lib.BrotliTransformDictionaryWord(out, src, len(word), transforms, index)
    return bytes(out[:n])


def read_transforms(lib):
    lib.BrotliGetTransforms.restype = ctypes.c_void_p
    lib.BrotliTransformDictionaryWord.restype = ctypes.c_int
    lib.BrotliTransformDictionaryWord.argtypes = [
        ctypes.POINTER(ctypes.c_uint8), ctypes.POINTER(ctypes.c_uint8),
        ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    transforms = lib.BrotliGetTransforms()

    # Two probes whose bytes differ at every position and that no case change
    # touches (0x80..0xBF): what both outputs share at the start is the prefix,
    # what they share at the end is the suffix, and the marker bytes left in
    # between tell which of the word's bytes survived.
    length = MAX_WORD_LENGTH - 6
    marker = bytes(range(0x80, 0x80 + length))
    other = bytes(range(0x80 + length, 0x80 + 2 * length))
    letters = b"abcdefghijklmnopqrstuvwxyz"[:length]
    result = []
    for index in range(TRANSFORM_COUNT):
        out = transform(lib, transforms, marker, index)
        out_other = transform(lib, transforms, other, index)
        start = 0
        while start < min(len(out), len(out_other)) and out[start] == out_other[start]:
            start += 1
        end = 0
        while end < min(len(out), len(out_other)) - start and out[-1 - end] == out_other[-1 - end]:
            end += 1
        prefix = out[:start]
        suffix = out[len(out) - end:]
        core = out[start:len(out) - end]
        if not core or any(b not in marker for b in core):
            sys.exit(f"gen_brotli_dictionary: cannot locate the word in transform {index}")
        omit_first = core[0] - 0x80
        omit_last = len(marker) - (core[-1] - 0x80) - 1
        if core != marker[omit_first:len(marker) - omit_last]:
            sys.exit(f"gen_brotli_dictionary: transform {index} reorders the word")

        lettered = transform(lib, transforms, letters, index)
        if not (lettered.startswith(prefix) and lettered.endswith(suffix)):
            sys.exit(f"gen_brotli_dictionary: transform {index} changes its affixes")
        word = lettered[len(prefix):len(lettered) - len(suffix)]
        plain = letters[omit_first:len(letters) - omit_last]
        if word == plain:
            case = None
        elif word == plain.upper():
            case = "uppercase_all"
        elif word == plain[:1].upper() + plain[1:]:
            case = "uppercase_first"
        else:
            sys.exit(f"gen_brotli_dictionary: transform {index} is not a known operation")

        if case and (omit_first or omit_last):
            sys.exit(f"gen_brotli_dictionary: transform {index} combines operations")
        if omit_first and omit_last:
            sys.exit(f"gen_brotli_dictionary: transform {index} cuts both ends")
        if case:
            kind, amount = case, 0
        elif omit_first:
            kind, amount = "omit_first", omit_first
        elif omit_last:
            kind, amount = "omit_last", omit_last
        else:
            kind, amount = "identity", 0
        # The decoder builds a transformed word in a 64-byte buffer.
        if len(prefix) + MAX_WORD_LENGTH + len(suffix) > 64:
            sys.exit(f"gen_brotli_dictionary: transform {index} has affixes too long")
        result.append((prefix, kind, amount, suffix))
    return result


def cpp_string(data):
    parts = []
    for b in data:
        if b == 0x22 or b == 0x5C:
            parts.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            parts.append(chr(b))
        else:
            parts.append("\\x%02x\"\"" % b)
    return '"' + "".join(parts) + '"'


def write_source(path, data, size_bits, offsets, transforms):
    lines = [
        "// Generated by tools/gen_brotli_dictionary.py from libbrotlicommon. Do not edit.",
        '#include "shell/brotli/static_data.hpp"',
        "",
        "namespace mirvo::brotli::detail {",
        "",
        "namespace {",
        "",
        f"constexpr std::uint8_t kDictionary[{len(data)}] = {{",
    ]
    for start in range(0, len(data), 24):
        lines.append("  " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    lines += [
        "};",
        "",
        f"constexpr Transform kTransforms[{len(transforms)}] = {{",
    ]
    for prefix, kind, amount, suffix in transforms:
        lines.append(f"  {{{cpp_string(prefix)}, TransformKind::{kind}, {amount}, {cpp_string(suffix)}}},")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "const std::array<std::uint8_t, 25> kWordSizeBits = {"
        + ", ".join(str(size_bits[i]) for i in range(25)) + "};",
        "const std::array<std::uint32_t, 25> kWordOffsets = {"
        + ", ".join(str(offsets[i]) for i in range(25)) + "};",
        "",
        "std::span<const std::uint8_t> dictionary() { return kDictionary; }",
        "std::span<const Transform> transforms() { return kTransforms; }",
        "",
        "}  // namespace mirvo::brotli::detail",
        "",
    ]
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lib = load_library()
    data, size_bits, offsets = read_dictionary(lib)
    transforms = read_transforms(lib)
    write_source(sys.argv[1], data, size_bits, offsets, transforms)


if __name__ == "__main__":
    main()
