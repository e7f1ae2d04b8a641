#!/usr/bin/env python3
"""Checks the applet module's binary contract: exactly the expected dynamic exports, the
second EGL names at the same addresses as the first (the Thumb bit included), no
GL/EGL/window library linked, and every graphics entry point a pure tail call into its
own slot of the interface table.

The machine comes from the module's ELF header, and the binutils for it are used (the
cross ones for ARM). The tail-call shape is judged for x86-64, ARM code and Thumb-2 code;
for any other machine that part is reported as skipped (exit status 77), not passed."""
import re
import shutil
import struct
import subprocess
import sys

SKIPPED = 77
GL = """glActiveTexture glAlphaFuncx glBindTexture glBlendFunc glClear glClearColorx glClearDepthx
glClearStencil glClientActiveTexture glColor4x glColorMask glColorPointer glCompressedTexImage2D
glCompressedTexSubImage2D glCopyTexImage2D glCopyTexSubImage2D glCullFace glDeleteTextures glDepthFunc
glDepthMask glDepthRangex glDisable glDisableClientState glDrawArrays glDrawElements glEnable
glEnableClientState glFinish glFlush glFogx glFogxv glFrontFace glFrustumx glGenTextures glGetError
glGetIntegerv glGetString glHint glLightModelx glLightModelxv glLightx glLightxv glLineWidthx
glLoadIdentity glLoadMatrixx glLogicOp glMaterialx glMaterialxv glMatrixMode glMultMatrixx
glMultiTexCoord4x glNormal3x glNormalPointer glOrthox glPixelStorei glPointSizex glPolygonOffsetx
glPopMatrix glPushMatrix glReadPixels glRotatex glSampleCoveragex glScalex glScissor glShadeModel
glStencilFunc glStencilMask glStencilOp glTexCoordPointer glTexEnvx glTexEnvxv glTexImage2D
glTexParameterx glTexSubImage2D glTranslatex glVertexPointer glViewport""".split()

EGL = """eglGetError eglGetDisplay eglInitialize eglTerminate eglQueryString eglGetProcAddress
eglGetConfigs eglChooseConfig eglGetConfigAttrib eglCreateWindowSurface eglCreatePixmapSurface
eglCreatePbufferSurface eglDestroySurface eglQuerySurface eglCreateContext eglDestroyContext
eglMakeCurrent eglGetCurrentContext eglGetCurrentSurface eglGetCurrentDisplay eglQueryContext
eglWaitGL eglWaitNative eglSwapBuffers eglCopyBuffers""".split()

SECOND_NAMES = {
    "_eglGetDisplay": "eglGetDisplay",
    "_eglCreateWindowSurface": "eglCreateWindowSurface",
    "_eglCreatePixmapSurface": "eglCreatePixmapSurface",
    "_eglCopyBuffers": "eglCopyBuffers",
}
FIXED = ["xxgluSqrtFx", "xxgluCrossFx", "xxgluUnitFx", "xxgluLookAtMatrixFx"]
BASE_ENTRIES = 3  # add-reference, release, query-interface
CURRENT = {"GL": "demo3d_currentGl", "EGL": "demo3d_currentEgl"}

MACHINES = {62: "x86-64", 40: "ARM", 3: "i386"}
TOOL_PREFIXES = {
    "x86-64": ["", "x86_64-linux-gnu-"],
    "ARM": ["arm-linux-gnueabihf-", "arm-linux-gnueabi-", "arm-none-eabi-"],
    "i386": ["i686-linux-gnu-", ""],
}

failures = []


def fail(message):
    failures.append(message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def elf_machine(module):
    with open(module, "rb") as f:
        header = f.read(20)
    if len(header) < 20 or header[:4] != b"\x7fELF":
        return None, None
    word = 8 if header[4] == 2 else 4
    endian = "<" if header[5] == 1 else ">"
    (machine,) = struct.unpack(endian + "H", header[18:20])
    return MACHINES.get(machine, f"machine {machine}"), word


def binutils(machine):
    """The prefix of binutils that read this machine's code, or None."""
    for prefix in TOOL_PREFIXES.get(machine, []):
        if all(shutil.which(prefix + tool) for tool in ("objdump", "readelf", "nm")):
            return prefix
    return None


def check_exports(tools, module):
    """Defined dynamic symbols and their raw values (an ARM Thumb function's has bit 0 set)."""
    exported = {}
    for line in run(tools + "readelf", "--dyn-syms", "-W", module).splitlines():
        parts = line.split()
        if len(parts) == 8 and parts[0][:-1].isdigit() and parts[6] != "UND" and parts[3] != "SECTION":
            exported[parts[7].split("@")[0]] = int(parts[1], 16)
    expected = set(["AEEMod_Load"] + GL + EGL + list(SECOND_NAMES) + FIXED)
    if len(GL) != 77 or len(EGL) != 25 or len(expected) != 111:
        fail("the expected export list itself is wrong")
    for name in sorted(expected - exported.keys()):
        fail(f"missing export {name}")
    for name in sorted(exported.keys() - expected):
        fail(f"unexpected export {name}")
    for second, first in SECOND_NAMES.items():
        if second in exported and first in exported and exported[second] != exported[first]:
            fail(f"{second} is at {exported[second]:#x}, not at {first}'s {exported[first]:#x}: a copy, not the same function")
    return exported


def check_libraries(tools, module):
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run(tools + "readelf", "-d", module))
    for library in needed:
        if re.match(r"lib(GL|EGL|GLES|SDL|X11|xcb|wayland|gbm)", library):
            fail(f"the module links {library}")


def local_symbols(tools, module):
    symbols = {}
    for line in run(tools + "nm", module).splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols[parts[2]] = int(parts[0], 16)
    return symbols


def function_bodies(tools, module, machine):
    """(address, instruction) pairs of every function, keyed by its start address (objdump
    names an address after one of its symbols only). Comments are dropped: '#' starts one
    in AT&T syntax, '@' in ARM's."""
    options = ["-M", "att"] if machine == "x86-64" else []
    comment = "#" if machine == "x86-64" else "@"
    bodies, current = {}, None
    for line in run(tools + "objdump", "-d", "--no-show-raw-insn", *options, module).splitlines():
        header = re.match(r"^([0-9a-f]+) <([^>]+)>:$", line)
        if header:
            current = int(header.group(1), 16)
            bodies[current] = []
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(.*)$", line)
        if instruction and current is not None:
            text = instruction.group(2).split(comment)[0].strip()
            bodies[current].append((int(instruction.group(1), 16), re.sub(r"\s+", " ", text)))
    return bodies


def padding(text):
    return re.match(r"^(nop|int3|xchg %ax,%ax|data16|cs nopw)", text) is not None


def x86_64_shape(body, slot, current_address):
    """Problems with one x86-64 entry point: load the interface, load its table, jump."""
    body = [(a, t) for a, t in body if not padding(t)]
    if len(body) != 3:
        return f"expected 3 instructions (load interface, load table, jump), got {[t for _, t in body]}"
    (_, load_interface), (_, load_table), (_, jump) = body
    interface_match = re.match(r"^mov 0x[0-9a-f]+\(%rip\),(%r\w+)$", load_interface)
    if not interface_match:
        return f"first instruction does not load the current interface: {load_interface}"
    reg = interface_match.group(1)
    table_match = re.match(rf"^mov \({re.escape(reg)}\),(%r\w+)$", load_table)
    if not table_match:
        return f"second instruction does not load the table: {load_table}"
    jump_match = re.match(rf"^(?:jmp|jmpq) \*0x([0-9a-f]+)\({re.escape(table_match.group(1))}\)$", jump)
    if not jump_match:
        return f"does not end in an indirect jump through the table: {jump}"
    if int(jump_match.group(1), 16) != slot:
        return f"jumps through the slot at {jump_match.group(1)}, expected {slot:#x}"
    return None


def immediate(text):
    return int(text, 0)


def arm_shape(body, slot, current_address, words):
    """Problems with one entry point in ARM code: ip = the interface pointer's address
    from a literal, pc-relative; ip = interface; ip = table; pc = slot. Nothing else."""
    code = [(a, t) for a, t in body if not padding(t)]
    texts = [t for _, t in code]
    if len(code) != 5 or not texts[4].startswith(".word"):
        return f"expected 4 instructions and the literal, got {texts}"
    literal = re.match(r"^ldr ip, \[pc, #(-?\d+)\]$", texts[0])
    if not literal or texts[1] != "ldr ip, [pc, ip]" or texts[2] != "ldr ip, [ip]":
        return f"does not load the current interface through ip alone: {texts[:3]}"
    if code[0][0] + 8 + immediate(literal.group(1)) != code[4][0]:
        return "the first load does not read the entry point's own literal"
    jump = re.match(r"^ldr pc, \[ip, #(\d+)\]$", texts[3])
    if not jump:
        return f"does not end in a load of the slot into pc: {texts[3]}"
    if immediate(jump.group(1)) != slot:
        return f"loads the slot at {jump.group(1)}, expected {slot}"
    target = (code[1][0] + 8 + words(code[4][0])) & 0xFFFFFFFF
    if current_address is not None and target != current_address:
        return f"reads the interface pointer at {target:#x}, not at {current_address:#x}"
    return None


def thumb2_shape(body, slot, current_address, words):
    """Problems with one entry point in Thumb-2 code: ip = the interface pointer's address
    (movw, movt, add pc); ip = interface; ip = table; pc = slot. Nothing else."""
    code = [(a, t) for a, t in body if not padding(t)]
    texts = [t for _, t in code]
    if len(code) != 6:
        return f"expected 6 instructions, got {texts}"
    low = re.match(r"^movw ip, #(\d+)$", texts[0])
    high = re.match(r"^movt ip, #(\d+)$", texts[1])
    if not low or not high or texts[2] != "add ip, pc":
        return f"does not form the interface pointer's address in ip alone: {texts[:3]}"
    if texts[3] not in ("ldr.w ip, [ip]", "ldr ip, [ip]") or texts[4] not in ("ldr.w ip, [ip]", "ldr ip, [ip]"):
        return f"does not load the interface and its table through ip alone: {texts[3:5]}"
    jump = re.match(r"^ldr(?:\.w)? pc, \[ip, #(\d+)\]$", texts[5])
    if not jump:
        return f"does not end in a load of the slot into pc: {texts[5]}"
    if immediate(jump.group(1)) != slot:
        return f"loads the slot at {jump.group(1)}, expected {slot}"
    target = ((immediate(high.group(1)) << 16 | immediate(low.group(1))) + code[2][0] + 4) & 0xFFFFFFFF
    if current_address is not None and target != current_address:
        return f"reads the interface pointer at {target:#x}, not at {current_address:#x}"
    return None


def section_words(tools, module):
    """A reader of 32-bit little-endian words from the module's loaded sections."""
    sections = []
    for line in run(tools + "readelf", "-S", "-W", module).splitlines():
        match = re.match(r"^\s*\[\s*\d+\]\s+(\S+)\s+(PROGBITS)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
        if match:
            sections.append((int(match.group(3), 16), int(match.group(4), 16), int(match.group(5), 16)))
    with open(module, "rb") as f:
        data = f.read()

    def word(address):
        for start, offset, size in sections:
            if start <= address and address + 4 <= start + size:
                at = offset + address - start
                return struct.unpack("<I", data[at:at + 4])[0]
        raise ValueError(f"no section holds {address:#x}")

    return word


def check_tail_calls(tools, module, machine, word_size, exported):
    bodies = function_bodies(tools, module, machine)
    symbols = local_symbols(tools, module)
    words = section_words(tools, module) if machine == "ARM" else None
    for table, names in (("GL", GL), ("EGL", EGL)):
        current_address = symbols.get(CURRENT[table])
        if current_address is None:
            fail(f"no symbol {CURRENT[table]}: cannot tell where the entry points should read the interface")
        for index, name in enumerate(names):
            value = exported.get(name)
            if value is None:
                continue
            slot = (BASE_ENTRIES + index) * word_size
            if machine == "x86-64":
                problem = x86_64_shape(bodies.get(value, []), slot, current_address)
            elif value & 1:
                problem = thumb2_shape(bodies.get(value & ~1, []), slot, current_address, words)
            else:
                problem = arm_shape(bodies.get(value, []), slot, current_address, words)
            if problem:
                fail(f"{name}: {problem}")


def main():
    if len(sys.argv) != 2:
        print("usage: check_module.py MODULE", file=sys.stderr)
        return 2
    module = sys.argv[1]
    machine, word_size = elf_machine(module)
    if machine is None:
        print(f"FAILED: {module} is not an ELF file")
        return 1
    tools = binutils(machine)
    if tools is None:
        print(f"skipped: no binutils here read {machine} code ({module})")
        return SKIPPED
    exported = check_exports(tools, module)
    check_libraries(tools, module)
    judged = machine in ("x86-64", "ARM")
    if judged:
        check_tail_calls(tools, module, machine, word_size, exported)
    for message in failures:
        print(message)
    if failures:
        print(f"FAILED: {len(failures)} problem(s) in {module} ({machine})")
        return 1
    if not judged:
        print(f"skipped: exports and libraries hold, but the tail-call shape of {machine} code is not judged ({module})")
        return SKIPPED
    print(f"ok: {module} ({machine})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
