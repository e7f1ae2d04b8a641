#!/usr/bin/env python3
"""Writes src/SpacecraftMesh.inc: the spacecraft's triangle mesh as raw 16.16 tables.

The craft is one closed surface, built like a box model: a hull lofted through
cross-sections from the nose (toward -y) to the tail, a thin pyramid fin on its back,
and on each side a wing swept out of the hull's flank whose end face grows into an
engine pod with a cone at each end. The right half is the mirror image of the left
(a few points differ slightly by design). Faces are listed counter-clockwise as seen
from outside; quads split along their first-to-third diagonal, larger faces fan out
from their first corner.

Nine extra vertices repeat the positions of vertices 40, 41 and 42 (the fin's apex and
the two points of its right base); each is used by one triangle.

The script checks what it writes: counts, a closed and consistently wound surface,
outward winding, no degenerate triangle and no two triangles that cross.
Python 3 standard library only.

Usage: tools/spacecraft_mesh.py [output]   (default: src/SpacecraftMesh.inc)
"""
import math
import os
import sys

# --- positions of the left half and the centre line (model units) -----------------

CENTRE = {
    "BC_A": (0.0, -100.0, -36.0),
    "TC_A": (0.0, -100.0, 14.0),
    "BC_B": (0.0, -52.289, -45.689),
    "TC_B": (0.0, -54.0, 30.0),
    "BC_C": (-0.0497, -16.709, -23.629),
    "TC_C": (0.0, -17.0, 24.0),
    "BC_D": (0.0, 50.0, -20.0),
    "BC_E": (0.0, 95.0, -14.0),
    "FIN": (0.0, 112.0, 56.371),
}

LEFT = {
    # hull stations N (nose), A, B, C, D, E; LL lower flank, UL upper flank, TCL the
    # left edge of the fin's base
    "LL_N": (-13.859, -148.899, -22.409),
    "UL_N": (-10.0, -146.0, -8.0),
    "LL_A": (-27.0, -100.0, -30.0),
    "UL_A": (-24.0, -100.0, 2.0),
    "LL_B": (-37.289, -52.289, -37.419),
    "UL_B": (-36.0, -53.0, 10.0),
    "LL_C": (-35.939, -17.319, 0.001),
    "UL_C": (-34.0, -17.0, 9.0),
    "LL_D": (-33.0, 50.0, -4.0),
    "UL_D": (-31.0, 50.0, 5.0),
    "TCL_D": (-3.0, 50.0, 18.0),
    "LL_E": (-22.0, 95.0, -6.0),
    "UL_E": (-20.0, 95.0, 4.0),
    "TCL_E": (-3.0, 95.0, 12.0),
    # wing end: front/rear, lower/upper
    "Wfl": (-152.0, 0.0, -15.0),
    "Wfu": (-152.0, 0.0, -3.0),
    "Wrl": (-152.0, 40.0, -15.0),
    "Wru": (-152.0, 40.0, -3.0),
    # pod: outer face of its middle, the ring in front and its cone tip, the ring
    # behind and its tip
    "Ofl": (-186.0, 0.0, -13.0),
    "Ofu": (-186.0, 0.0, 6.0),
    "Orl": (-187.099, 38.341, -13.159),
    "Oru": (-186.0, 38.3, 6.0),
    "PF1": (-154.0, -35.0, -20.0),
    "PF2": (-154.0, -35.0, 4.0),
    "PF3": (-184.0, -35.0, 6.0),
    "PF4": (-184.0, -35.0, -20.0),
    "Tf": (-169.0, -82.0, -7.0),
    "PR1": (-155.0, 100.0, 3.0),
    "PR2": (-155.0, 100.0, -19.0),
    "PR3": (-184.0, 100.0, -19.0),
    "PR4": (-184.0, 100.0, 5.0),
    "Tr": (-156.301, 145.101, -3.304),
}

# Points whose raw values are fixed exactly (the rows other code and tests rely on);
# the decimals above are these values rounded.
EXACT = {
    "LL_B_L": (-2443771, -3426811, -2452290),
    "LL_C_L": (-2355298, -1135017, 65),
    "BC_C": (-3257, -1095041, -1548549),
    "LL_N_L": (-908263, -9758244, -1468594),
    "Orl_L": (-12261719, 2512715, -862388),
    # the right wing tip is not quite the left one's mirror image
    "Orl_R": (12255297, 2517958, -672334),
    "Tr_R": (10243342, 9509338, -216532),
    "Tr_L": (-10243342, 9509338, -216532),
}


def mirror_name(name):
    if name in CENTRE:
        return name
    if name.endswith("_L"):
        return name[:-2] + "_R"
    if name.endswith("_R"):
        return name[:-2] + "_L"
    raise ValueError(name)


def raw(value):
    return int(round(value * 65536))


def positions():
    """Raw positions by name; the right half mirrors the left unless given exactly."""
    points = {}
    for name, p in CENTRE.items():
        points[name] = EXACT.get(name, tuple(raw(c) for c in p))
    for name, p in LEFT.items():
        left = EXACT.get(name + "_L", tuple(raw(c) for c in p))
        points[name + "_L"] = left
        points[name + "_R"] = EXACT.get(name + "_R", (-left[0], left[1], left[2]))
    return points


# --- faces ------------------------------------------------------------------------

def L(*names):
    return [n if n in CENTRE else n + "_L" for n in names]


def left_faces():
    """Faces of the left half, counter-clockwise from outside."""
    f = []
    # The first two quads give the mesh's first four triangles.
    f.append(L("LL_B", "LL_C", "BC_C", "BC_B"))
    f.append(L("LL_C", "LL_D", "BC_D", "BC_C"))
    # hull, bottom strip (centre line to lower flank)
    f.append(L("LL_N", "LL_A", "BC_A"))
    f.append(L("LL_A", "LL_B", "BC_B", "BC_A"))
    f.append(L("LL_D", "LL_E", "BC_E", "BC_D"))
    # hull, flank (lower to upper); between C and D the wing leaves the hull
    f.append(L("UL_N", "UL_A", "LL_A", "LL_N"))
    f.append(L("UL_A", "UL_B", "LL_B", "LL_A"))
    f.append(L("UL_B", "UL_C", "LL_C", "LL_B"))
    f.append(L("UL_D", "UL_E", "LL_E", "LL_D"))
    # hull, top strip (upper flank to centre line or fin base)
    f.append(L("TC_A", "UL_A", "UL_N"))
    f.append(L("TC_A", "TC_B", "UL_B", "UL_A"))
    f.append(L("TC_B", "TC_C", "UL_C", "UL_B"))
    f.append(L("TC_C", "TCL_D", "UL_D", "UL_C"))
    f.append(L("TCL_D", "TCL_E", "UL_E", "UL_D"))
    # fin, left wall
    f.append(L("TCL_E", "TCL_D", "FIN"))
    # wing: the flank quad (UL_C, UL_D, LL_D, LL_C) swept out to the wing end
    root = L("UL_C", "UL_D", "LL_D", "LL_C")
    end = L("Wfu", "Wru", "Wrl", "Wfl")
    f.extend(sides(root, end))
    # pod middle: the wing end swept out to the pod's outer face
    outer = L("Ofu", "Oru", "Orl", "Ofl")
    top, rear, bottom, front = sides(end, outer)
    f.append(top)
    f.append(bottom)
    f.append(outer)
    # pod front: the middle's front face swept forward into a ring, closed by a cone
    front_ring = L("PF1", "PF2", "PF3", "PF4")  # under Wfl, Wfu, Ofu, Ofl
    f.extend(sides(front, front_ring))
    f.extend(cone(front_ring, L("Tf")[0]))
    # pod rear: likewise backward
    rear_ring = L("PR1", "PR2", "PR3", "PR4")  # behind Wru, Wrl, Orl, Oru
    f.extend(sides(rear, rear_ring))
    f.extend(cone(rear_ring, L("Tr")[0]))
    return f


def sides(face, moved):
    """Side quads of an extrusion of face (counter-clockwise) onto moved."""
    n = len(face)
    return [[face[i], face[(i + 1) % n], moved[(i + 1) % n], moved[i]] for i in range(n)]


def cone(ring, tip):
    n = len(ring)
    return [[ring[i], ring[(i + 1) % n], tip] for i in range(n)]


def mirror_face(face):
    m = [mirror_name(n) for n in face]
    return [m[0]] + list(reversed(m[1:]))


def all_faces():
    faces = left_faces()
    faces += [mirror_face(face) for face in left_faces()[2:]]
    faces.insert(2, mirror_face(left_faces()[0]))
    faces.insert(3, mirror_face(left_faces()[1]))
    # spanning the centre line
    faces.append(["LL_N_L", "BC_A", "LL_N_R"])              # under the nose
    faces.append(["UL_N_L", "UL_N_R", "TC_A"])              # over the nose
    faces.append(["LL_N_R", "UL_N_R", "UL_N_L", "LL_N_L"])  # the nose's flat front
    faces.append(["TC_C", "TCL_D_R", "TCL_D_L"])            # before the fin
    faces.append(["TCL_D_L", "TCL_D_R", "FIN"])             # fin, leading edge
    faces.append(["TCL_E_R", "TCL_E_L", "FIN"])             # fin, trailing edge
    faces.append(["BC_E", "LL_E_L", "UL_E_L", "TCL_E_L", "TCL_E_R", "UL_E_R", "LL_E_R"])  # tail
    return faces


def triangulate(face):
    if len(face) == 3:
        return [tuple(face)]
    if len(face) == 4:
        a, b, c, d = face
        return [(a, b, c), (c, d, a)]
    return [(face[0], face[i], face[i + 1]) for i in range(1, len(face) - 1)]


# --- numbering --------------------------------------------------------------------

ORDER = (
    # 0..40: centre line and left half
    ["LL_B_L", "LL_C_L", "BC_C", "BC_B", "LL_D_L", "BC_D", "BC_A", "LL_A_L", "UL_A_L", "UL_B_L",
     "UL_C_L", "UL_D_L", "UL_N_L", "LL_N_L", "Wfl_L", "Wfu_L", "Wrl_L", "Wru_L", "Orl_L", "Oru_L",
     "Ofu_L", "Ofl_L", "PF1_L", "PF2_L", "PF3_L", "PF4_L", "Tf_L", "PR1_L", "PR2_L", "PR3_L",
     "PR4_L", "Tr_L", "TC_A", "TC_B", "TC_C", "TCL_D_L", "BC_E", "LL_E_L", "UL_E_L", "TCL_E_L",
     "FIN"]
    # 41..72: right half
    + ["TCL_D_R", "TCL_E_R", "LL_B_R", "LL_C_R", "LL_D_R", "LL_A_R", "UL_A_R", "UL_B_R", "UL_C_R",
       "UL_D_R", "Orl_R", "Oru_R", "Ofu_R", "Ofl_R", "Wfl_R", "Wfu_R", "Wrl_R", "Wru_R", "UL_N_R",
       "LL_N_R", "LL_E_R", "UL_E_R", "PF1_R", "PF2_R", "PF3_R", "PF4_R", "Tf_R", "PR1_R", "PR2_R",
       "PR3_R", "Tr_R", "PR4_R"]
)

DUPLICATED = (40, 41, 42)
COPIES = 3


def build():
    points = positions()
    assert sorted(ORDER) == sorted(points), "every position is numbered once"
    index = {name: i for i, name in enumerate(ORDER)}
    vertices = [points[name] for name in ORDER]

    triangles = []
    for face in all_faces():
        for tri in triangulate(face):
            triangles.append([index[n] for n in tri])

    # Hand each of the duplicated vertices' later triangles a copy of its own.
    next_copy = len(vertices)
    for original in DUPLICATED:
        users = [k for k, tri in enumerate(triangles) if original in tri]
        assert len(users) > COPIES, "vertex %d needs a triangle of its own besides the copies" % original
        for k in users[1:COPIES + 1]:
            triangles[k] = [next_copy if v == original else v for v in triangles[k]]
            vertices.append(vertices[original])
            next_copy += 1

    normals = [unit_normal(vertices, tri) for tri in triangles]
    return vertices, triangles, normals


def unit_normal(vertices, tri):
    a, b, c = (vertices[i] for i in tri)
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(x * x for x in n))
    # Truncated toward zero, so a normal is never longer than 1.0.
    return tuple(int(x / length * 65536) for x in n)


# --- checks -------------------------------------------------------------------------

def check(vertices, triangles, normals):
    assert len(vertices) == 82 and len(triangles) == 142
    positions_used = {}
    for tri in triangles:
        assert len(set(tri)) == 3, "repeated vertex in %s" % tri
        pos = [vertices[i] for i in tri]
        assert len(set(pos)) == 3, "repeated position in %s" % tri
        for i in tri:
            positions_used.setdefault(vertices[i], set()).add(i)
    assert len(positions_used) == 73
    used = {i for tri in triangles for i in tri}
    assert used == set(range(82)), "unused vertices: %s" % (set(range(82)) - used)

    # Closed and consistently wound: every directed edge between positions once, and
    # its reverse once.
    edges = {}
    for tri in triangles:
        p = [vertices[i] for i in tri]
        for k in range(3):
            e = (p[k], p[(k + 1) % 3])
            assert e not in edges, "edge used twice in one direction"
            edges[e] = True
    for (a, b) in edges:
        assert (b, a) in edges, "open edge"
    assert len(edges) // 2 == 213

    volume = 0
    for tri in triangles:
        a, b, c = (vertices[i] for i in tri)
        volume += det3(a, b, c)
    assert volume > 0, "wound inside out"

    for k, tri in enumerate(triangles):
        area2 = cross_length(vertices, tri)
        assert area2 > 0, "degenerate triangle %d" % k
    for i in range(len(triangles)):
        for j in range(i + 1, len(triangles)):
            if crossing(vertices, triangles[i], triangles[j]):
                raise AssertionError("triangles %d and %d cross" % (i, j))


def det3(a, b, c):
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0]))


def cross_length(vertices, tri):
    a, b, c = (vertices[i] for i in tri)
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    return math.sqrt(sum(x * x for x in n))


def segment_hits_triangle(p, q, a, b, c):
    # Strict crossing of segment pq through the interior of triangle abc.
    def sub(u, v):
        return [u[0] - v[0], u[1] - v[1], u[2] - v[2]]

    def dot(u, v):
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]

    def cross(u, v):
        return [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]

    n = cross(sub(b, a), sub(c, a))
    dp, dq = dot(n, sub(p, a)), dot(n, sub(q, a))
    if (dp > 0 and dq > 0) or (dp < 0 and dq < 0) or dp == dq:
        return False
    t = dp / (dp - dq)
    x = [p[k] + t * (q[k] - p[k]) for k in range(3)]
    for u, v in ((a, b), (b, c), (c, a)):
        if dot(cross(sub(v, u), sub(x, u)), n) <= 0:
            return False
    return True


def crossing(vertices, t1, t2):
    p1 = [vertices[i] for i in t1]
    p2 = [vertices[i] for i in t2]
    if set(p1) & set(p2):
        return False  # neighbours meet along what they share
    for tri, other in ((p1, p2), (p2, p1)):
        for k in range(3):
            if segment_hits_triangle(tri[k], tri[(k + 1) % 3], *other):
                return True
    return False


# --- output -------------------------------------------------------------------------

def write(path, vertices, triangles, normals):
    lines = [
        "// Generated by tools/spacecraft_mesh.py; do not edit. Raw 16.16 values.",
        "",
        "static const uint8_t kSpacecraftIndices[%d] = {" % (3 * len(triangles)),
    ]
    for k, tri in enumerate(triangles):
        lines.append("    %d, %d, %d,  // %d" % (tri[0], tri[1], tri[2], k))
    lines += ["};", "", "static const Fixed kSpacecraftVertices[%d][3] = {" % len(vertices)]
    for k, v in enumerate(vertices):
        lines.append("    {%d, %d, %d},  // %d: %s" % (v[0], v[1], v[2], k, describe(v)))
    lines += ["};", "", "static const Fixed kSpacecraftNormals[%d][3] = {" % len(normals)]
    for k, n in enumerate(normals):
        lines.append("    {%d, %d, %d},  // %d" % (n[0], n[1], n[2], k))
    lines += ["};", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def describe(v):
    return "(%s)" % ", ".join("%.3f" % (c / 65536.0) for c in v)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "SpacecraftMesh.inc")
    vertices, triangles, normals = build()
    check(vertices, triangles, normals)
    write(out, vertices, triangles, normals)


if __name__ == "__main__":
    main()
