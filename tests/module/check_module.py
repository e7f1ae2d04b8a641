#!/usr/bin/env python3
"""Checks the applet module's binary contract: exactly the expected dynamic exports, the
second EGL names at the same addresses as the first, no GL/EGL/window library linked, and
every graphics entry point a pure tail call into its own slot of the interface table."""
import re
import subprocess
import sys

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
POINTER_SIZE = 8

failures = []


def fail(message):
    failures.append(message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def check_exports(module):
    exported = {}
    for line in run("nm", "-D", "--defined-only", module).splitlines():
        parts = line.split()
        if len(parts) == 3:
            exported[parts[2]] = int(parts[0], 16)
    expected = set(["AEEMod_Load"] + GL + EGL + list(SECOND_NAMES) + FIXED)
    if len(GL) != 77 or len(EGL) != 25 or len(expected) != 111:
        fail("the expected export list itself is wrong")
    for name in sorted(expected - exported.keys()):
        fail(f"missing export {name}")
    for name in sorted(exported.keys() - expected):
        fail(f"unexpected export {name}")
    for second, first in SECOND_NAMES.items():
        if second in exported and first in exported and exported[second] != exported[first]:
            fail(f"{second} is not the same function as {first}")
    return exported


def check_libraries(module):
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", module))
    for library in needed:
        if re.match(r"lib(GL|EGL|GLES|SDL|X11|xcb|wayland|gbm)", library):
            fail(f"the module links {library}")


def function_bodies(module):
    """Instructions of every function, keyed by its start address (objdump names an
    address after one of its symbols only)."""
    bodies, current = {}, None
    for line in run("objdump", "-d", "--no-show-raw-insn", "-M", "att", module).splitlines():
        header = re.match(r"^([0-9a-f]+) <([^>]+)>:$", line)
        if header:
            current = int(header.group(1), 16)
            bodies[current] = []
            continue
        instruction = re.match(r"^\s+[0-9a-f]+:\s+(.*?)\s*(#.*)?$", line)
        if instruction and current is not None:
            bodies[current].append(instruction.group(1))
    return bodies


def check_tail_calls(module, exported):
    bodies = function_bodies(module)
    for table, names in (("GL", GL), ("EGL", EGL)):
        for index, name in enumerate(names):
            instructions = bodies.get(exported.get(name), [])
            body = [i for i in instructions if not re.match(r"^(nop|int3|xchg\s+%ax,%ax|data16|cs nopw)", i)]
            slot = (BASE_ENTRIES + index) * POINTER_SIZE
            if len(body) != 3:
                fail(f"{name}: expected 3 instructions (load interface, load table, jump), got {body}")
                continue
            load_interface, load_table, jump = body
            interface_match = re.match(r"^mov\s+0x[0-9a-f]+\(%rip\),(%r\w+)$", load_interface)
            if not interface_match:
                fail(f"{name}: first instruction does not load the current interface: {load_interface}")
                continue
            reg = interface_match.group(1)
            table_match = re.match(rf"^mov\s+\({re.escape(reg)}\),(%r\w+)$", load_table)
            if not table_match:
                fail(f"{name}: second instruction does not load the table: {load_table}")
                continue
            jump_match = re.match(rf"^(?:jmp|jmpq)\s+\*0x([0-9a-f]+)\({re.escape(table_match.group(1))}\)$", jump)
            if not jump_match:
                fail(f"{name}: does not end in an indirect jump through the table: {jump}")
            elif int(jump_match.group(1), 16) != slot:
                fail(f"{name}: jumps through {table} table slot at {jump_match.group(1)}, expected {slot:#x}")


def main():
    if len(sys.argv) != 2:
        print("usage: check_module.py MODULE", file=sys.stderr)
        return 2
    module = sys.argv[1]
    exported = check_exports(module)
    check_libraries(module)
    check_tail_calls(module, exported)
    for message in failures:
        print(message)
    print(f"{'FAILED' if failures else 'ok'}: {len(failures)} problem(s) in {module}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
