#!/usr/bin/env python3
"""Writes the jester's rooms of chapter 2 as content: the room template
content/templates/game2/jester_rooms.json, its tower content/templates/game2/jester_tower.json,
the jester's body content/templates/creatures/jester_body.json and its animators
content/animators/jester.json and content/animators/jester_figure.json.

Run from the repository root: python3 tools/levels/jester_rooms.py
The layout is described in docs/levels/game2-jester.md; change both together.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

WALL = "#34323a"
FLOOR = "#26252a"
CEIL = "#1a191d"
PURPLE = "#5a2a8a"
YELLOW = "#d8b020"

# Tower room: lanes the towers run up (+z), how many towers and the time limit.
LANES = [-4.5, -1.5, 1.5, 4.5]
LANE_ORDER = [0, 2, 1, 3, 3, 1, 2, 0]
TOWER_COUNT = 44
TOWER_START_Z = 31.2
TOWER_TRAVEL = 17.4
TOWER_SPEED = 4.0
TIME_LIMIT = 45


def r(v):
    return [round(x, 4) for x in v]


def mat(color, emissive=None, strength=0.0):
    m = {"color": color}
    if emissive:
        m["emissive"] = emissive
        m["emissiveStrength"] = strength
    return m


def part(name, pos, scale, color, mesh="Box", rot=None, emissive=None, strength=0.0, collider=False,
         children=None):
    o = {"name": name, "transform": {"position": r(pos), "scale": r(scale)}}
    if rot:
        o["transform"]["rotation"] = r(rot)
    o["components"] = [{"type": "MeshRenderer", "fields": {"mesh": mesh, "material": mat(color, emissive, strength)}}]
    if collider:
        o["components"].append({"type": "BoxCollider"})
    if children:
        o["children"] = children
    return o


def pivot(name, pos, children, rot=None):
    o = {"name": name, "transform": {"position": r(pos)}, "children": children}
    if rot:
        o["transform"]["rotation"] = r(rot)
    return o


def group(name, children, area=None, pos=None):
    o = {"name": name}
    if pos:
        o["transform"] = {"position": r(pos)}
    if area:
        o["components"] = [{"type": "NavMeshArea", "fields": {"area": area}}]
    o["children"] = children
    return o


def slab(name, x0, x1, z0, z1, color=FLOOR):
    """A floor slab whose top is at y = 0."""
    return part(name, [(x0 + x1) / 2, -0.1, (z0 + z1) / 2], [x1 - x0, 0.2, z1 - z0], color, collider=True)


def ceiling(name, x0, x1, z0, z1):
    return part(name, [(x0 + x1) / 2, 3.3, (z0 + z1) / 2], [x1 - x0, 0.2, z1 - z0], CEIL, collider=True)


def wall_x(name, x, z0, z1, color=WALL):
    """A wall along z at x (0.2 thick, 3.2 high)."""
    return part(name, [x, 1.6, (z0 + z1) / 2], [0.2, 3.2, z1 - z0], color, collider=True)


def wall_z(name, z, x0, x1, color=WALL):
    """A wall along x at z."""
    return part(name, [(x0 + x1) / 2, 1.6, z], [x1 - x0, 3.2, 0.2], color, collider=True)


def lintel_z(name, z, x0, x1):
    """The wall above a 2.6 m high opening along x at z."""
    return part(name, [(x0 + x1) / 2, 2.9, z], [x1 - x0, 0.6, 0.2], WALL, collider=True)


def lintel_x(name, x, z0, z1):
    return part(name, [x, 2.9, (z0 + z1) / 2], [0.2, 0.6, z1 - z0], WALL, collider=True)


def point_light(name, pos, color, intensity, rng):
    return {"name": name, "transform": {"position": r(pos)},
            "components": [{"type": "Light", "fields": {"type": "Point", "color": color, "intensity": intensity,
                                                        "range": rng}}]}


def lamp(name, pos, color="#ffd9a0", intensity=1.0, rng=9):
    return {"template": "templates/level/lamp.json", "name": name, "transform": {"position": r(pos)},
            "overrides": [{"path": "Bulb", "component": "Light",
                           "fields": {"color": color, "intensity": intensity, "range": rng}}]}


def wall_lamp(name, pos, yaw, color, emissive):
    return {"template": "templates/level/wall_lamp.json", "name": name,
            "transform": {"position": r(pos), "rotation": [0, yaw, 0]},
            "overrides": [{"path": "Glow", "component": "Light", "fields": {"color": color}},
                          {"path": "Cage", "component": "MeshRenderer",
                           "fields": {"material": mat("#40302a", emissive, 1.4)}}]}


def volume(name, center, size, components=None, tag=None, children=None):
    o = {"name": name, "transform": {"position": r(center)},
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": r(size)}}]}
    if tag:
        o["tag"] = tag
    if components:
        o["components"] += components
    if children:
        o["children"] = children
    return o


def look(frm, to):
    """Euler degrees (pitch down positive, yaw from +z towards +x) of a camera at `frm` looking at `to`."""
    d = [to[i] - frm[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return [round(pitch, 2), round(yaw, 2), 0]


def camera(name, pos, target, fov=62, priority=20, children=None):
    o = {"name": name, "active": False, "transform": {"position": r(pos), "rotation": look(pos, target)},
         "components": [{"type": "Camera", "fields": {"fieldOfView": fov, "nearClip": 0.05, "priority": priority}}]}
    if children:
        o["children"] = children
    return o


def door_leaf(name, pos, scale, open_):
    """A sliding leaf on animators/door_slide.json: "Open" lifts it to y 3.8, "Close" drops it to 1.25."""
    p = list(pos)
    p[1] = 3.8 if open_ else 1.25
    leaf = part(name, p, scale, "#4a4650", collider=True)
    leaf["components"].append({"type": "Animator", "fields": {"controller": "animators/door_slide.json"}})
    return leaf


# ----------------------------------------------------------------------------------------------
# The jester's body.


def jester_body():
    def limb(name, pos, length, color, thick=0.1):
        return pivot(name, pos, [part("Mesh", [0, -length / 2, 0], [thick, length / 2, thick], color, mesh="Capsule")])

    head = pivot("Head", [0, 1.58, 0], [
        part("Face", [0, 0.14, 0], [0.26, 0.3, 0.26], "#d8d2c4", mesh="Sphere"),
        part("CheekL", [-0.07, 0.09, 0.1], [0.06, 0.05, 0.03], "#c03040", mesh="Sphere"),
        part("CheekR", [0.07, 0.09, 0.1], [0.06, 0.05, 0.03], "#c03040", mesh="Sphere"),
        part("EyeL", [-0.06, 0.18, 0.115], [0.05, 0.035, 0.03], "#ff2010", mesh="Sphere", emissive="#ff3020",
             strength=2.2),
        part("EyeR", [0.06, 0.18, 0.115], [0.05, 0.035, 0.03], "#ff2010", mesh="Sphere", emissive="#ff3020",
             strength=2.2),
        pivot("Jaw", [0, 0.05, 0.06], [part("Grin", [0, 0, 0.06], [0.14, 0.03, 0.03], "#3a0a10")]),
        part("HatBase", [0, 0.3, 0], [0.3, 0.07, 0.28], PURPLE, mesh="Cylinder"),
        pivot("HatL", [-0.06, 0.33, 0], [
            part("Point", [0, 0.2, 0], [0.1, 0.2, 0.1], PURPLE, mesh="Capsule"),
            part("Bell", [0, 0.43, 0], [0.09, 0.09, 0.09], YELLOW, mesh="Sphere", emissive="#ffd040", strength=0.8),
        ], rot=[0, 0, 42]),
        pivot("HatR", [0.06, 0.33, 0], [
            part("Point", [0, 0.2, 0], [0.1, 0.2, 0.1], YELLOW, mesh="Capsule"),
            part("Bell", [0, 0.43, 0], [0.09, 0.09, 0.09], PURPLE, mesh="Sphere", emissive="#a060ff", strength=0.8),
        ], rot=[0, 0, -42]),
    ])
    model = pivot("Model", [0, 0, 0], [
        limb("LegL", [-0.09, 0.9, 0], 0.88, PURPLE, 0.11),
        limb("LegR", [0.09, 0.9, 0], 0.88, YELLOW, 0.11),
        part("ShoeL", [-0.09, 0.04, 0.06], [0.1, 0.08, 0.24], YELLOW),
        part("ShoeR", [0.09, 0.04, 0.06], [0.1, 0.08, 0.24], PURPLE),
        part("Body", [0, 1.2, 0], [0.28, 0.3, 0.2], PURPLE, mesh="Capsule"),
        part("Diamond", [0, 1.22, 0.09], [0.16, 0.16, 0.04], YELLOW, rot=[0, 0, 45]),
        part("Ruff", [0, 1.5, 0], [0.44, 0.05, 0.32], "#e8e0d0", mesh="Cylinder"),
        limb("ArmL", [-0.2, 1.45, 0], 0.62, YELLOW, 0.08),
        limb("ArmR", [0.2, 1.45, 0], 0.62, PURPLE, 0.08),
        head,
    ])
    return {
        "comment": "The jester, about 2 m tall and thin, feet on y = 0, facing +Z: a harlequin body in purple and yellow, a pale face with red eyes and a grin, a two-pointed hat with bells. Its Animator plays animators/jester.json (Piano, QuayDau, Run, Idle, Attack) on the parts under Model; uses add the creature's components to the root. The attack camera framing its face, lit from below, is child CameraAttack (inactive).",
        "name": "Jester",
        "components": [{"type": "Animator", "fields": {"controller": "animators/jester.json"}}],
        "children": [
            model,
            # Close enough to stay inside its closet, far enough for the lunge of its attack (0.35 m)
            # to fill the frame with face and hat.
            camera("CameraAttack", [0.15, 1.6, 1.5], [0, 1.85, 0.4], fov=60, children=[
                point_light("UnderLight", [0, -1.0, -0.7], "#c050ff", 1.8, 3)]),
        ],
    }


def pose(target, dur, start=0.0, **kw):
    p = {"target": target, "duration": dur}
    if start:
        p["start"] = start
    for k, v in kw.items():
        p[k] = v
    return p


def jester_animator():
    M = "Model"
    rest = [pose(M + "/LegL", 0.25, rotation=[0, 0, 0]), pose(M + "/LegR", 0.25, rotation=[0, 0, 0]),
            pose(M + "/ArmL", 0.25, rotation=[0, 0, 0]), pose(M + "/ArmR", 0.25, rotation=[0, 0, 0])]
    return {
        "parameters": {"QuayDau": "trigger", "Run": "trigger", "Idle": "trigger", "Attack": "trigger"},
        "default": "Piano",
        "states": [
            {"name": "Piano", "length": 0.8, "loop": True, "poses": [
                pose(M, 0.2, position=[0, -0.42, 0]),
                pose(M + "/LegL", 0.2, rotation=[-90, 0, 0]), pose(M + "/LegR", 0.2, rotation=[-90, 0, 0]),
                pose(M + "/ArmL", 0.2, rotation=[-70, 0, 0]), pose(M + "/ArmR", 0.2, start=0.2, rotation=[-55, 0, 0]),
                pose(M + "/ArmL", 0.2, start=0.4, rotation=[-55, 0, 0]), pose(M + "/ArmR", 0.2, start=0.6, rotation=[-70, 0, 0]),
                pose(M + "/Head", 0.4, rotation=[10, 0, 8]), pose(M + "/Head", 0.4, start=0.4, rotation=[10, 0, -8]),
            ]},
            {"name": "QuayDau", "length": 1.2, "poses": [
                pose(M + "/ArmL", 0.3, rotation=[-20, 0, 0]), pose(M + "/ArmR", 0.3, rotation=[-20, 0, 0]),
                pose(M + "/Head", 0.9, rotation=[0, 170, 12], ease="inOut"),
            ]},
            {"name": "Run", "length": 0.5, "loop": True, "poses": [
                pose(M, 0.15, position=[0, 0, 0], rotation=[12, 0, 0]),
                pose(M + "/Head", 0.15, rotation=[-8, 0, 0]),
                pose(M + "/LegL", 0.25, rotation=[-40, 0, 0]), pose(M + "/LegR", 0.25, rotation=[40, 0, 0]),
                pose(M + "/LegL", 0.25, start=0.25, rotation=[40, 0, 0]), pose(M + "/LegR", 0.25, start=0.25, rotation=[-40, 0, 0]),
                pose(M + "/ArmL", 0.25, rotation=[45, 0, -10]), pose(M + "/ArmR", 0.25, rotation=[-45, 0, 10]),
                pose(M + "/ArmL", 0.25, start=0.25, rotation=[-45, 0, -10]), pose(M + "/ArmR", 0.25, start=0.25, rotation=[45, 0, 10]),
            ]},
            {"name": "Idle", "length": 2.4, "loop": True, "poses": rest + [
                pose(M, 0.3, position=[0, 0, 0], rotation=[0, 0, 0]),
                pose(M + "/Head", 1.2, rotation=[0, 0, 22]), pose(M + "/Head", 1.2, start=1.2, rotation=[0, 0, -22]),
            ]},
            {"name": "Attack", "length": 1.0, "poses": [
                pose(M, 0.25, position=[0, 0.05, 0.35], rotation=[16, 0, 0]),
                pose(M + "/Head", 0.25, rotation=[18, 0, 0]),
                pose(M + "/Head/Jaw", 0.2, rotation=[38, 0, 0]),
                pose(M + "/ArmL", 0.25, rotation=[-150, 0, -20]), pose(M + "/ArmR", 0.25, rotation=[-150, 0, 20]),
                pose(M + "/ArmL", 0.15, start=0.45, rotation=[-60, 0, -10]), pose(M + "/ArmR", 0.15, start=0.5, rotation=[-60, 0, 10]),
                pose(M + "/LegL", 0.2, rotation=[-25, 0, 0]),
            ]},
        ],
        "transitions": [
            {"from": "any", "to": "QuayDau", "trigger": "QuayDau"},
            {"from": "any", "to": "Run", "trigger": "Run"},
            {"from": "any", "to": "Idle", "trigger": "Idle"},
            {"from": "any", "to": "Attack", "trigger": "Attack"},
        ],
    }


def figure_animator():
    M = "Model"
    return {
        "parameters": {},
        "default": "Watch",
        "states": [{"name": "Watch", "length": 3.0, "loop": True, "poses": [
            pose(M + "/Head", 1.5, rotation=[0, 0, 25]), pose(M + "/Head", 1.5, start=1.5, rotation=[0, 0, -10]),
            pose(M + "/ArmR", 1.0, rotation=[-100, 0, 20]), pose(M + "/ArmR", 1.0, start=1.5, rotation=[-80, 0, 25]),
        ]}],
        "transitions": [],
    }


# ----------------------------------------------------------------------------------------------
# The tower.


def tower_template():
    return {
        "comment": "A moving tower of the tower room: a dark 1.8 m block, 3 m high, banded red, its origin at its base's centre; a trigger slightly larger than the block. Inactive; RoomJester2 switches it on and its TuThapControler runs it along world +z. Uses set TuThapControler.roomJester2.",
        "name": "Tower",
        "active": False,
        "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.9, 3, 1.9], "center": [0, 1.5, 0]}},
            {"type": "TuThapControler", "fields": {"movementSpeed": TOWER_SPEED, "distanceHide": TOWER_TRAVEL}},
        ],
        "children": [
            part("Block", [0, 1.5, 0], [1.8, 3, 1.8], "#2a2228"),
            part("BandLow", [0, 0.6, 0], [1.84, 0.12, 1.84], "#6a1010", emissive="#ff2020", strength=1.4),
            part("BandHigh", [0, 2.4, 0], [1.84, 0.12, 1.84], "#6a1010", emissive="#ff2020", strength=1.4),
            part("Crown", [0, 3.05, 0], [1.2, 0.1, 1.2], "#6a1010", emissive="#ff3020", strength=0.9),
        ],
    }


# ----------------------------------------------------------------------------------------------
# The rooms.


def jester_rooms():
    floors = group("Floors", [
        slab("Vestibule", -1.6, 1.6, 0, 4),
        slab("JesterRoom", -7.1, 7.1, 4, 18),
        slab("Closet", 7.1, 9.7, 9, 13),
        slab("RouteNorth", -1.6, 1.6, 18, 27),
        slab("RouteWest", -9.7, 1.6, 27, 30),
        slab("TowerRoom", -10, 10, 30, 50, "#241f24"),
        # A red-edged strip in each lane the towers run up.
        *[part("Lane%d" % i, [x, 0.005, 40], [1.8, 0.01, 19.2], "#3a1c1e") for i, x in enumerate(LANES)],
        part("FinishStrip", [8, 0.005, 40], [3, 0.01, 4], "#5a4418", emissive="#ffb030", strength=0.35),
    ])
    walls = group("Walls", [
        # Vestibule (x -1.5..1.5, z 0..4); z 0 is the way in.
        wall_x("VestibuleW", -1.6, 0, 4), wall_x("VestibuleE", 1.6, 0, 4),
        # Jester room (x -7..7, z 4..18): its door at z 4, the jester's door at x 7 (z 10..12),
        # the way on at z 18.
        wall_z("RoomS_W", 4, -7.1, -1.5), wall_z("RoomS_E", 4, 1.5, 7.1), lintel_z("RoomS_Top", 4, -1.5, 1.5),
        wall_z("RoomN_W", 18, -7.1, -1.5), wall_z("RoomN_E", 18, 1.5, 7.1), lintel_z("RoomN_Top", 18, -1.5, 1.5),
        wall_x("RoomW", -7.1, 4, 18),
        wall_x("RoomE_S", 7.1, 4, 10), wall_x("RoomE_N", 7.1, 12, 18), lintel_x("RoomE_Top", 7.1, 10, 12),
        # The jester's closet (x 7..9.6, z 9..13).
        wall_z("ClosetS", 9, 7.1, 9.7), wall_z("ClosetN", 13, 7.1, 9.7), wall_x("ClosetE", 9.7, 9, 13),
        # Route: north leg (x -1.5..1.5, z 18..27), west leg (x -9.6..1.5, z 27..30).
        wall_x("RouteNorthW", -1.6, 18, 27), wall_x("RouteNorthE", 1.6, 18, 30),
        wall_z("RouteWestS", 27, -9.7, -1.5), wall_x("RouteWestW", -9.7, 27, 30),
        # Tower room (x -10..10, z 30..50): its door at z 30, x -9.5..-6.5.
        wall_z("TowerS_E", 30, -6.5, 10.1), lintel_z("TowerS_Top", 30, -9.6, -6.5),
        wall_z("TowerN", 50, -10.1, 10.1), wall_x("TowerW", -10.1, 30, 50), wall_x("TowerE", 10.1, 30, 50),
    ], area="Obstacle")
    ceilings = group("Ceilings", [
        ceiling("Vestibule", -1.7, 1.7, 0, 4), ceiling("JesterRoom", -7.2, 7.2, 4, 18),
        ceiling("Closet", 7.2, 9.8, 9, 13), ceiling("RouteNorth", -1.7, 1.7, 18, 27),
        ceiling("RouteWest", -9.8, 1.7, 27, 30), ceiling("TowerRoom", -10.2, 10.2, 30, 50.2),
    ], area="None")
    props = group("Props", [
        part("Piano", [-4, 0.55, 14.3], [1.7, 1.1, 0.7], "#111014", collider=True, children=[
            part("Keys", [0, 0.05, -0.55], [0.94, 0.04, 0.4], "#e8e4dc"),
            part("Lid", [0, 0.52, 0.1], [1.0, 0.06, 0.8], "#1c1a20"),
        ]),
        part("Stool", [-4, 0.23, 13.25], [0.5, 0.46, 0.4], "#3a2418", collider=True),
        part("Candle", [-4.6, 1.2, 14.2], [0.06, 0.1, 0.06], "#f0e0c0", mesh="Cylinder", emissive="#ffc060",
             strength=1.5),
        # Ribbons of the jester's colours hung on the room's walls.
        part("RibbonW", [-7.0, 2.4, 11], [0.02, 0.25, 6], PURPLE),
        part("RibbonW2", [-6.98, 2.1, 11], [0.02, 0.15, 6], YELLOW),
        # The clock's board on the tower room's north wall.
        part("ClockBoard", [0, 2.3, 49.85], [4.2, 1.5, 0.06], "#0c0a0c"),
        # A warm frame round the finish, the way out.
        part("FinishFrame", [9.95, 1.5, 40], [0.08, 3, 4.2], "#5a4418", emissive="#ffb030", strength=0.6),
    ], area="Obstacle")
    doors = group("Doors", [
        # The jester room's own door, open until the intro shuts it at 10 s.
        door_leaf("RoomDoor", [0, 0, 4], [3.0, 2.5, 0.15], open_=True),
        # The jester's door: shut until it runs to it.
        door_leaf("JesterDoor", [7.1, 0, 11], [0.15, 2.5, 2.0], open_=False),
    ], area="None")
    geometry = group("Geometry", [floors, walls, ceilings, props, doors])

    lights = group("Lights", [
        lamp("VestibuleLamp", [0, 3.15, 1.8], intensity=0.9, rng=6),
        {"template": "templates/level/exit_sign.json", "name": "RoomSign", "transform": {"position": [0, 2.75, 3.85]}},
        # The piano's cold lamp and the red lamp over the jester's door.
        lamp("PianoLamp", [-4, 3.15, 13], color="#c8c8ff", intensity=1.5, rng=9),
        # A faint violet wash over the jester at its piano, so it reads from the door.
        point_light("JesterGlow", [-2.8, 1.8, 11.6], "#a070ff", 0.8, 5),
        wall_lamp("JesterDoorLamp", [6.95, 2.7, 11], -90, "#ff3020", "#ff3020"),
        point_light("ClosetGlow", [8.4, 2.5, 11], "#ff2030", 0.7, 4),
        {"template": "templates/level/exit_sign.json", "name": "ExitSign", "transform": {"position": [0, 2.75, 17.85], "rotation": [0, 180, 0]}},
        lamp("RouteLamp", [0, 3.15, 22.5], intensity=0.8, rng=7),
        lamp("TurnLamp", [-8, 3.15, 28.5], intensity=0.9, rng=6),
        {"template": "templates/level/exit_sign.json", "name": "TowerSign", "transform": {"position": [-8, 2.75, 29.85], "rotation": [0, 180, 0]}},
        # Tower room: red over the lanes, white on the clock, warm yellow over the way out.
        lamp("LaneLampS", [0, 3.15, 35], color="#ff5040", intensity=1.4, rng=12),
        lamp("LaneLampN", [0, 3.15, 45], color="#ff5040", intensity=1.4, rng=12),
        point_light("ClockLight", [0, 3.0, 48.6], "#e0e8ff", 0.9, 5),
        lamp("FinishLamp", [8, 3.15, 40], color="#ffc060", intensity=1.4, rng=8),
        lamp("EntryLamp", [-8, 3.15, 34], intensity=0.9, rng=7),
    ])

    jester = {
        "template": "templates/creatures/jester_body.json",
        "name": "Jester",
        "transform": {"position": [-4, 0, 13.25], "rotation": [0, 0, 0]},
        "components": [
            {"type": "NavMeshAgent", "fields": {"speed": 3.5, "acceleration": 12, "angularSpeed": 360, "radius": 0.4,
                                                "enabled": False}},
            {"type": "AudioSource", "fields": {"clip": "audio/sfx/jester_run_loop.wav", "volume": 0.9}},
            {"type": "AudioSource", "fields": {"clip": "audio/sfx/jester_attack_second.wav", "volume": 1}},
        ],
    }

    intro = volume("IntroRoomJester", [0, 1.5, 11], [13, 3, 12], components=[{
        "type": "IntroRoomJester",
        "fields": {
            "posRevive": "JesterRooms/RevivePoint",
            "camIntro": "JesterRooms/JesterRoomCamera",
            "aniJester": "JesterRooms/Jester",
            "targetCua": "JesterRooms/JesterDoorPoint",
            "speedMoveJester": 5,
            "speedMoveRotate": 8,
            "aniDoorJester": "JesterRooms/Geometry/Doors/JesterDoor",
            "aniDoorRoom1": "JesterRooms/Geometry/Doors/RoomDoor",
            "navJester": "JesterRooms/Jester",
            "distanceJesterAttack": 1.3,
            "cameraJesterAttack": "JesterRooms/Jester/CameraAttack",
            "pianoJester": "JesterRooms/PianoSound",
            "audioJester": "JesterRooms/Jester",
            "jesterRun": "audio/sfx/jester_run_loop.wav",
            "jesterAttack": "audio/sfx/jester_attack.wav",
            "musicBgRoom1": "audio/music/jester_room_loop.wav",
            "jesterAttack2": "audio/sfx/jester_attack_second.wav",
        },
    }])
    # audioJester2 is the jester's second source; a component reference names the first of a kind,
    # so it lives on a child of its own.
    jester["children"] = [{"name": "Voice2", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/sfx/jester_attack_second.wav", "volume": 1}}]}]
    jester["components"] = jester["components"][:2]
    intro["components"][1]["fields"]["audioJester2"] = "JesterRooms/Jester/Voice2"

    towers = []
    for i in range(TOWER_COUNT):
        lane = LANES[LANE_ORDER[i % len(LANE_ORDER)]]
        towers.append({"template": "templates/game2/jester_tower.json", "name": "Tower%d" % i,
                       "transform": {"position": [lane, 0, TOWER_START_Z]},
                       "overrides": [{"path": "", "component": "TuThapControler",
                                      "fields": {"roomJester2": "JesterRooms/RoomJester2"}}]})

    room2 = volume("RoomJester2", [0, 1.5, 40], [19.6, 3, 19.6], components=[{
        "type": "RoomJester2",
        "fields": {
            "cameraIntro": "JesterRooms/TowerRoomCamera",
            "tuThap": ["JesterRooms/Towers/Tower%d" % i for i in range(TOWER_COUNT)],
            "timeMiniGame": TIME_LIMIT,
            "txtTime": "JesterRooms/Clock",
            "introRoomJester": "JesterRooms/IntroRoomJester",
            "posDoor": "JesterRooms/TowerDoorPoint",
        },
    }])

    finish = volume("Finish", [8, 1.5, 40], [3, 3, 4], children=[
        {"name": "PosMoveFinish", "transform": {"position": [0.5, -1.5, 7]}}])
    finish["components"].append({"type": "FinshChapter2",
                                 "fields": {"posMoveFinish": "JesterRooms/Finish/PosMoveFinish"}})

    figure = pivot("FigureNook", [-8.6, 0, 28.5], [{
        "template": "templates/creatures/jester_body.json",
        "name": "JesterFirst",
        "transform": {"scale": [0.9, 0.9, 0.9]},
        "components": [{"type": "JesterFirst", "fields": {"distanceHide": 4}}],
        "overrides": [{"path": "", "component": "Animator", "fields": {"controller": "animators/jester_figure.json"}}],
    }], rot=[0, 90, 0])

    return {
        "comment": "Chapter 2's last stretch, 20 m wide (x -10..10) and 50 m long (z 0..50), its origin at the centre of its 3 m entrance on the floor (z 0): a vestibule with the mission-2 revive point, the jester's room with its piano and the jester's closet door, the route with a turn, and the tower room with its clock, its towers, the finish volume and the carry's end point. Place it under the scene's NavMeshSurface root. See docs/levels/game2-jester.md for the paths and the fields the scene sets.",
        "name": "JesterRooms",
        "children": [
            geometry,
            lights,
            {"template": "templates/level/revive_point.json", "name": "RevivePoint",
             "transform": {"position": [0, 0, 1.8]}},
            {"name": "PianoSound", "transform": {"position": [-4, 1, 14]},
             "components": [{"type": "AudioSource", "fields": {"clip": "audio/music/jester_piano_loop.wav",
                                                               "loop": True, "volume": 0.45, "playOnActivate": True}}]},
            jester,
            {"name": "JesterDoorPoint", "transform": {"position": [7.6, 0, 11]}},
            camera("JesterRoomCamera", [0.5, 2.6, 5.2], [1.5, 0.9, 12.2], fov=70),
            intro,
            figure,
            {"name": "TowerDoorPoint", "transform": {"position": [-8, 0, 30]}},
            camera("TowerRoomCamera", [-8.6, 2.5, 30.9], [3, 0.6, 44], fov=68),
            {"name": "Clock", "transform": {"position": [0, 2.3, 49.78]},
             "components": [{"type": "Text3D", "fields": {"text": "00:45", "fontSize": 1.1, "color": "#ff4030"}}]},
            group("Towers", towers),
            room2,
            finish,
        ],
    }


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("templates/creatures/jester_body.json", jester_body())
    write("animators/jester.json", jester_animator())
    write("animators/jester_figure.json", figure_animator())
    write("templates/game2/jester_tower.json", tower_template())
    write("templates/game2/jester_rooms.json", jester_rooms())
