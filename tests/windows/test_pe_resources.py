"""The built mirvo.exe: its PE header flags, imports and resource section."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_session  # noqa: E402

try:
    import pefile
except ImportError:  # pragma: no cover
    wine_session.fail("python3-pefile is missing; scripts/setup.sh installs it (run with /usr/bin/python3)")

ICONS = os.path.join(wine_session.HERE, "..", "..", "icons")
SIZES = (16, 24, 32, 48, 64, 128, 256)
LANG_EN_US = 1033
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                "shell32.dll", "user32.dll", "shlwapi.dll", "version.dll", "normaliz.dll", "oleaut32.dll",
                "ws2_32.dll", "uxtheme.dll", "dwmapi.dll", "bcrypt.dll", "crypt32.dll"}


def version_block(data, offset):
    """One VS_VERSIONINFO-style node: (key, value bytes, children, end offset)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[position:position + value_bytes]
    position = (position + value_bytes + 3) & ~3
    children = []
    while position < end:
        child = version_block(data, position)
        children.append(child)
        position = (child[3] + 3) & ~3
    return key, value, children, end


class PeResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.path = wine_session.windows_program("mirvo.exe")
        cls.pe = pefile.PE(cls.path)
        cls.resources = {}
        for type_entry in cls.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for id_entry in type_entry.directory.entries:
                for lang_entry in id_entry.directory.entries:
                    entry = lang_entry.data.struct
                    data = cls.pe.get_data(entry.OffsetToData, entry.Size)
                    key = (type_entry.id, id_entry.id if id_entry.name is None else str(id_entry.name))
                    cls.resources.setdefault(key, []).append((lang_entry.id, data))

    def test_header_flags(self):
        pe = self.pe
        self.assertEqual(pe.FILE_HEADER.Machine, 0x8664)
        self.assertEqual(pe.OPTIONAL_HEADER.Subsystem, 2)  # Windows GUI
        self.assertEqual((pe.OPTIONAL_HEADER.MajorSubsystemVersion, pe.OPTIONAL_HEADER.MinorSubsystemVersion), (6, 0))
        self.assertEqual(pe.OPTIONAL_HEADER.SizeOfStackReserve, 1 << 20)
        flags = pe.OPTIONAL_HEADER.DllCharacteristics
        for name, bit in (("high-entropy ASLR", 0x0020), ("dynamic base", 0x0040), ("DEP", 0x0100),
                          ("terminal-server aware", 0x8000)):
            self.assertTrue(flags & bit, name)
        self.assertFalse(pe.FILE_HEADER.Characteristics & 0x0001, "relocations stripped")

    def test_imports_only_windows_dlls_and_task_dialog_by_name(self):
        imports = {entry.dll.decode().lower(): entry for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertFalse(set(imports) - WINDOWS_DLLS, "a DLL that Windows does not ship")
        names = [i.name for i in imports["comctl32.dll"].imports]
        self.assertIn(b"TaskDialogIndirect", names)

    def test_exactly_the_four_kinds_of_resource_in_english(self):
        expected = {(RT_ICON, i) for i in range(1, 8)} | {(RT_GROUP_ICON, 32512), (RT_VERSION, 1), (RT_MANIFEST, 1)}
        self.assertEqual(set(self.resources), expected)
        for key, entries in self.resources.items():
            self.assertEqual([lang for lang, _ in entries], [LANG_EN_US], key)

    def test_icon_group_lists_the_seven_pngs_in_order(self):
        group = self.resources[(RT_GROUP_ICON, 32512)][0][1]
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 7))
        self.assertEqual(len(group), 6 + 7 * 14)
        for index, size in enumerate(SIZES):
            width, height, colours, _, planes, bits, length, image_id = struct.unpack_from("<BBBBHHIH", group,
                                                                                          6 + 14 * index)
            side = 0 if size == 256 else size
            self.assertEqual((width, height, colours, planes, bits, image_id), (side, side, 0, 1, 32, index + 1))
            image = self.resources[(RT_ICON, index + 1)][0][1]
            self.assertEqual(length, len(image))
            with open(os.path.join(ICONS, f"{size}x{size}.png"), "rb") as f:
                self.assertEqual(image, f.read(), f"image {size}")

    def test_version_information(self):
        data = self.resources[(RT_VERSION, 1)][0][1]
        key, fixed, children, _ = version_block(data, 0)
        self.assertEqual(key, "VS_VERSION_INFO")
        fields = struct.unpack("<13I", fixed)
        self.assertEqual(fields[0], 0xFEEF04BD)
        self.assertEqual(fields[2:4], (0x00010000, 0))  # file version 1.0.0.0
        self.assertEqual(fields[4:6], (0x00010000, 0))  # product version 1.0.0.0
        self.assertEqual(fields[6:13], (0x3F, 0, 0x40004, 1, 0, 0, 0))
        self.assertEqual([child[0] for child in children], ["StringFileInfo", "VarFileInfo"])

        tables = children[0][2]
        self.assertEqual([table[0] for table in tables], ["000004b0"])
        strings = [(entry[0], entry[1].decode("utf-16-le").rstrip("\0")) for entry in tables[0][2]]
        self.assertEqual(strings, [("CompanyName", "Mirvo"), ("FileDescription", "Mirvo"), ("FileVersion", "1.0.0"),
                                   ("ProductName", "Mirvo"), ("ProductVersion", "1.0.0")])

        translations = children[1][2]
        self.assertEqual([(t[0], t[1]) for t in translations], [("Translation", struct.pack("<HH", 0, 0x04B0))])

    def test_manifest_is_the_one_line_common_controls_dependency(self):
        manifest = self.resources[(RT_MANIFEST, 1)][0][1]
        self.assertEqual(len(manifest), 334)
        self.assertFalse(manifest.startswith(b"\xef\xbb\xbf") or manifest.startswith(b"<?xml"))
        self.assertNotIn(b"\n", manifest)
        text = manifest.decode("utf-8")
        self.assertTrue(text.startswith('<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">'))
        self.assertEqual(text.count("<dependency>"), 1)
        self.assertIn('<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" '
                      'processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*">', text)
        for absent in ("requestedExecutionLevel", "dpiAware", "supportedOS", "trustInfo"):
            self.assertNotIn(absent, text)


class IconFilesTest(unittest.TestCase):
    """The checked-in icon set that windres consumes."""

    def test_pngs_are_plain_rgba_with_only_the_three_chunks(self):
        for size in SIZES:
            with open(os.path.join(ICONS, f"{size}x{size}.png"), "rb") as f:
                data = f.read()
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
            chunks, position = [], 8
            while position < len(data):
                length, kind = struct.unpack_from(">I4s", data, position)
                chunks.append(kind)
                if kind == b"IHDR":
                    self.assertEqual(struct.unpack_from(">IIBBBBB", data, position + 8), (size, size, 8, 6, 0, 0, 0))
                position += 12 + length
            self.assertEqual(chunks, [b"IHDR", b"IDAT", b"IEND"], size)

    def test_icon_set_files(self):
        def read(name):
            with open(os.path.join(ICONS, name), "rb") as f:
                return f.read()
        self.assertEqual(read("128x128@2x.png"), read("256x256.png"))
        ico = read("icon.ico")
        self.assertEqual(struct.unpack_from("<HHH", ico, 0), (0, 1, 7))
        for index, size in enumerate(SIZES):
            _, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
            self.assertEqual(ico[offset:offset + length], read(f"{size}x{size}.png"))


if __name__ == "__main__":
    unittest.main()
