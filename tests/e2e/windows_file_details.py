"""Reads back the file details of the Windows executable, as Explorer shows them under Properties,
and checks them against the project's version. Exits 77 when pefile is missing.
Usage: windows_file_details.py EXECUTABLE VERSION"""

import sys

try:
    import pefile
except ImportError:
    print("pefile (python3-pefile) is missing")
    sys.exit(77)

executable, version = sys.argv[1], sys.argv[2]
pe = pefile.PE(executable)

strings = {}
for info in getattr(pe, "FileInfo", [[]])[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})

expected = {
    "FileVersion": version,
    "ProductVersion": version,
    "ProductName": "Quillmoor",
    "OriginalFilename": "quillmoor.exe",
}
failures = 0
for key, value in expected.items():
    if strings.get(key) != value:
        print(f"FAIL {key}: {strings.get(key)!r}, not {value!r}")
        failures += 1
for key in ("FileDescription", "LegalCopyright"):
    if not strings.get(key):
        print(f"FAIL {key} is missing")
        failures += 1
if "2026 The Quillmoor developers" not in strings.get("LegalCopyright", ""):
    print("FAIL LegalCopyright does not name the copyright holders")
    failures += 1

fixed = pe.VS_FIXEDFILEINFO[0]
numbers = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16]
if numbers != [int(part) for part in version.split(".")]:
    print(f"FAIL the numeric file version is {numbers}")
    failures += 1

icons = [entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries
         if entry.id == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]]
if not icons:
    print("FAIL the executable has no icon")
    failures += 1

for key in sorted(strings):
    print(f"{key}: {strings[key]}")
sys.exit(1 if failures else 0)
