#!/usr/bin/python3
"""Checks, from the PE headers alone, that jiajian.exe can start on Windows 7
SP1 and every later version, and that it is built hardened:

- every DLL it imports is one that Windows 7 SP1 has in its system folder
  with no update installed (no SHCORE, no universal C runtime, no api sets);
- none of the functions it imports is one that came after Windows 7 SP1 (the
  loader refuses a program with a single missing import, before any window
  appears): the dpi family, the pointer and touch-injection functions, the
  precise clock, the newer loader and synchronisation calls;
- the headers ask for ASLR (a relocatable image with its relocations),
  high-entropy ASLR and DEP;
- the stack protector and the fortified functions are linked in (the image
  is stripped, so their messages stand for them).

    imports_test.py --objdump x86_64-w64-mingw32-objdump --exe jiajian.exe [--refused unfit.exe]

--refused names a program built to fail each check (unfit_program.cpp): the
test fails unless every one of those checks refuses it.

The list of later functions cannot hold every function Windows added since;
it holds those a program of this kind could reach through the Win32 API, the
C and C++ runtime or the toolchain. The DLL list is the stricter check: a
DLL outside it fails whatever it exports.
"""

import argparse
import pathlib
import re
import subprocess
import sys

# What Windows 7 SP1 ships in System32, as far as a windowed program of this
# kind may use it.
WINDOWS_7_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "oleacc.dll", "uxtheme.dll", "imm32.dll", "msimg32.dll", "shlwapi.dll",
    "dwmapi.dll", "version.dll", "comdlg32.dll", "winmm.dll", "ws2_32.dll", "bcrypt.dll", "crypt32.dll",
    "usp10.dll", "ntdll.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll",
}

# DLLs a build could pick up that a Windows 7 SP1 lacks, and why.
LATER_DLLS = {
    "shcore.dll": "Windows 8.1",
    "ucrtbase.dll": "Windows 10 (on 7 only with the universal C runtime update)",
    "vcruntime140.dll": "Visual C++'s runtime, not Windows' own",
    "dcomp.dll": "Windows 8",
    "bcryptprimitives.dll": "exports ProcessPrng only from Windows 10",
}
API_SET = re.compile(r"api-ms-win-[a-z0-9-]+\.dll|ext-ms-win-[a-z0-9-]+\.dll")

# Functions of Windows' own DLLs that came after Windows 7 SP1, with the
# version that brought them.
LATER_FUNCTIONS = {
    "user32.dll": {
        # dpi: per-monitor awareness (8.1), per-window dpi and v2 (10, 1607)
        **dict.fromkeys([
            "GetDpiForSystem", "GetDpiForWindow", "AdjustWindowRectExForDpi", "GetSystemMetricsForDpi",
            "SystemParametersInfoForDpi", "SetThreadDpiAwarenessContext", "GetThreadDpiAwarenessContext",
            "GetWindowDpiAwarenessContext", "GetAwarenessFromDpiAwarenessContext", "AreDpiAwarenessContextsEqual",
            "IsValidDpiAwarenessContext", "EnableNonClientDpiScaling", "SetProcessDpiAwarenessContext",
            "GetDpiFromDpiAwarenessContext", "SetThreadDpiHostingBehavior", "GetSystemDpiForProcess",
            "GetDpiForMonitorInternal",
        ], "Windows 10"),
        **dict.fromkeys([
            "LogicalToPhysicalPointForPerMonitorDPI", "PhysicalToLogicalPointForPerMonitorDPI",
        ], "Windows 8.1"),
        # pointer input, touch injection and the immersive shell (8)
        **dict.fromkeys([
            "EnableMouseInPointer", "IsMouseInPointerEnabled", "GetPointerType", "GetPointerInfo",
            "GetPointerFrameInfo", "GetPointerTouchInfo", "GetPointerPenInfo", "GetPointerDevices",
            "InitializeTouchInjection", "InjectTouchInput", "RegisterPointerInputTarget",
            "GetCurrentInputMessageSource", "IsImmersiveProcess", "SetDisplayAutoRotationPreferences",
            "GetDisplayAutoRotationPreferences", "GetPointerInputTransform", "SkipPointerFrameMessages",
        ], "Windows 8"),
    },
    "kernel32.dll": {
        **dict.fromkeys([
            "GetSystemTimePreciseAsFileTime", "CreateFile2", "CopyFile2", "GetCurrentThreadStackLimits",
            "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll", "InitializeSynchronizationBarrier",
            "EnterSynchronizationBarrier", "DeleteSynchronizationBarrier", "GetOverlappedResultEx",
            "SetProcessMitigationPolicy", "GetProcessMitigationPolicy", "PrefetchVirtualMemory",
            "GetFirmwareType", "CreateFileMappingFromApp", "MapViewOfFileFromApp", "VirtualAllocFromApp",
            "GetProcessInformation", "SetProcessInformation", "GetThreadInformation", "SetThreadInformation",
            "QueryUnbiasedInterruptTimePrecise", "CreateRemoteThreadEx2",
        ], "Windows 8"),
        # also on 7, but only with the loader update KB2533623
        **dict.fromkeys(["SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory"],
                        "Windows 8 (7 with KB2533623)"),
        **dict.fromkeys([
            "SetThreadDescription", "GetThreadDescription", "VirtualAlloc2", "MapViewOfFile3",
            "CreateFileMapping2", "SetThreadSelectedCpuSets", "GetSystemCpuSetInformation",
            "GetIntegratedDisplaySize", "DiscardVirtualMemory", "OfferVirtualMemory",
        ], "Windows 8.1 or 10"),
    },
    "gdi32.dll": dict.fromkeys(["GetFontFileInfo", "GetFontRealizationInfo", "D3DKMTOpenAdapterFromLuid"],
                               "Windows 8"),
    "shell32.dll": dict.fromkeys(["SHGetKnownFolderIDList"], "Windows 8"),
    "comctl32.dll": dict.fromkeys(["LoadIconWithScaleDown_ForDpi"], "Windows 10"),
}

# IMAGE_DLLCHARACTERISTICS_*
HIGH_ENTROPY_VA = 0x0020
DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100

# What libssp writes when a check fires: the stack protector's guard, and a
# fortified function's size check.
HARDENING_MESSAGES = {
    b"*** stack smashing detected ***": "the stack protector (-fstack-protector-strong) is",
    b"*** buffer overflow detected ***": "the fortified functions (_FORTIFY_SOURCE) are",
}


def read_pe(objdump, exe):
    """DLL name -> imported function names; the header fields; the data directories."""
    out = subprocess.run([objdump, "-p", str(exe)], capture_output=True, text=True, check=True).stdout
    imports, dll = {}, None
    for line in out.splitlines():
        named = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if named:
            dll = named.group(1)
            imports[dll] = []
            continue
        if not line.strip():
            # The table of one DLL ends with a blank line.
            if dll and imports[dll]:
                dll = None
            continue
        entry = re.match(r"\t[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if dll and entry:
            imports[dll].append(entry.group(1))
    fields = dict(re.findall(r"^(\w+)\s+([0-9a-fA-F]+)$", out, re.M))
    directories = {name.strip(): int(size, 16)
                   for _, size, name in re.findall(r"^Entry [0-9a-f]\s+([0-9a-f]+)\s+([0-9a-f]+)\s+(.+)$", out, re.M)}
    return imports, fields, directories


def check(exe, objdump):
    problems = []
    imports, fields, directories = read_pe(objdump, exe)
    if not imports:
        problems.append("no import table read: is this a PE file?")
    for dll, functions in sorted(imports.items()):
        name = dll.lower()
        if name in LATER_DLLS:
            problems.append(f"imports {dll}, which a Windows 7 SP1 lacks ({LATER_DLLS[name]})")
        elif API_SET.fullmatch(name):
            problems.append(f"imports the api set {dll}: Windows 7 SP1 resolves none without updates")
        elif name not in WINDOWS_7_DLLS:
            problems.append(f"imports {dll}, which is not a DLL of Windows 7 SP1")
        later = LATER_FUNCTIONS.get(name, {})
        for function in functions:
            if function in later:
                problems.append(f"imports {dll}!{function}, which came with {later[function]}: "
                                "look it up with GetProcAddress")

    characteristics = int(fields.get("DllCharacteristics", "0"), 16)
    for bit, what in ((DYNAMIC_BASE, "ASLR (DYNAMIC_BASE)"), (HIGH_ENTROPY_VA, "high-entropy ASLR (HIGH_ENTROPY_VA)"),
                      (NX_COMPAT, "DEP (NX_COMPAT)")):
        if not characteristics & bit:
            problems.append(f"DllCharacteristics {characteristics:#06x} lacks {what}")
    # A relocatable image that carries no relocations is loaded at its
    # preferred base after all.
    if directories.get("Base Relocation Directory [.reloc]", 0) == 0:
        problems.append("no base relocations: the image cannot be moved, whatever DYNAMIC_BASE says")

    data = pathlib.Path(exe).read_bytes()
    for message, what in HARDENING_MESSAGES.items():
        if message not in data:
            problems.append(f"{what} not linked in: no {message.decode()!r} in the image")
    return imports, characteristics, problems


# What the unfit program must be refused for: a word of each problem.
REFUSALS = ("user32.dll!GetDpiForWindow", "shcore.dll", "DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT",
            "stack protector", "fortified functions")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--refused", help="a program that every check must refuse")
    args = parser.parse_args()
    if args.refused:
        _, _, found = check(args.refused, args.objdump)
        missed = [word for word in REFUSALS if not any(word.lower() in problem.lower() for problem in found)]
        if missed:
            print(f"FAIL: the checks let {pathlib.Path(args.refused).name} pass on {missed}; they found {found}")
            return 1
    imports, characteristics, problems = check(args.exe, args.objdump)
    count = sum(len(functions) for functions in imports.values())
    print(f"{pathlib.Path(args.exe).name}: {count} functions from {', '.join(sorted(imports))}; "
          f"DllCharacteristics {characteristics:#06x}")
    for problem in problems:
        print(f"FAIL: {problem}")
    if problems:
        return 1
    print("starts on Windows 7 SP1 and later; ASLR, high-entropy ASLR, DEP and the stack protector are in")
    return 0


if __name__ == "__main__":
    sys.exit(main())
