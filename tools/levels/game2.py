#!/usr/bin/env python3
# Writes content/scenes/Game2.json: chapter 2's own rooms (ward, corridor, doctor's room, syringe
# store, cabinet room, key-card vestibule), its services, HUD pieces and player, and the placement
# of the lab and the jester's rooms templates. Run from the repository root:
#   python3 tools/levels/game2.py
import json, os

ROOT = os.getcwd()
HAVE_LAB = os.path.exists(os.path.join(ROOT, "content/templates/game2/lab.json"))
HAVE_JESTER = os.path.exists(os.path.join(ROOT, "content/templates/game2/jester_rooms.json"))
LAB_Z = 0
JESTER_Z = 28

H = 3.2  # wall height
T = 0.2  # wall thickness
WALL = "#3a3c42"
WARD_WALL = "#3c4644"


def pos(x, y, z):
    return [round(x, 3), round(y, 3), round(z, 3)]


def floor(name, x0, x1, z0, z1, color=None):
    o = {"template": "templates/level/floor.json", "name": name,
         "transform": {"position": pos((x0 + x1) / 2, -0.1, (z0 + z1) / 2), "scale": pos(x1 - x0, 0.2, z1 - z0)}}
    if color:
        o["overrides"] = [{"path": "", "component": "MeshRenderer", "fields": {"material": {"color": color}}}]
    return o


def ceiling(name, x0, x1, z0, z1):
    return {"template": "templates/level/ceiling.json", "name": name,
            "transform": {"position": pos((x0 + x1) / 2, 3.3, (z0 + z1) / 2), "scale": pos(x1 - x0, 0.2, z1 - z0)}}


def block(name, cx, cy, cz, sx, sy, sz, color=WALL):
    o = {"template": "templates/level/wall.json", "name": name,
         "transform": {"position": pos(cx, cy, cz), "scale": pos(sx, sy, sz)}}
    if color != WALL:
        o["overrides"] = [{"path": "", "component": "MeshRenderer", "fields": {"material": {"color": color}}}]
    return o


_n = [0]


def side(prefix, axis, fixed, a0, a1, gaps=(), color=WALL, lintel=True):
    """Walls along x (axis 'x', at z = fixed) or along z (axis 'z', at x = fixed) from a0 to a1,
    leaving gaps (g0, g1) with a lintel above 2.5 m."""
    out = []
    cuts = sorted(gaps)
    start = a0
    segs = []
    for g0, g1 in cuts:
        if g0 > start:
            segs.append((start, g0, False))
        segs.append((g0, g1, True))
        start = g1
    if start < a1:
        segs.append((start, a1, False))
    for s0, s1, gap in segs:
        _n[0] += 1
        if gap:
            if not lintel:
                continue
            cy, sy = (2.5 + H) / 2, H - 2.5
        else:
            cy, sy = H / 2, H
        name = f"{prefix}{_n[0]}"
        mid, length = (s0 + s1) / 2, s1 - s0
        if axis == "x":
            out.append(block(name, mid, cy, fixed, length, sy, T, color))
        else:
            out.append(block(name, fixed, cy, mid, T, sy, length, color))
    return out


def lamp(name, x, z, color=None, rng=None, intensity=None):
    o = {"template": "templates/level/lamp.json", "name": name, "transform": {"position": pos(x, 3.15, z)}}
    f = {}
    if color: f["color"] = color
    if rng: f["range"] = rng
    if intensity: f["intensity"] = intensity
    if f:
        o["overrides"] = [{"path": "Bulb", "component": "Light", "fields": f}]
    return o


def wall_lamp(name, x, z, yaw, color, glow):
    return {"template": "templates/level/wall_lamp.json", "name": name,
            "transform": {"position": pos(x, 2.3, z), "rotation": [0, yaw, 0]},
            "overrides": [{"path": "Cage", "component": "MeshRenderer",
                           "fields": {"material": {"color": "#40362a", "emissive": glow, "emissiveStrength": 1.4}}},
                          {"path": "Glow", "component": "Light", "fields": {"color": color}}]}


def light(name, x, y, z, color, intensity, rng):
    return {"name": name, "transform": {"position": pos(x, y, z)},
            "components": [{"type": "Light", "fields": {"type": "Point", "color": color, "intensity": intensity, "range": rng}}]}


def mesh(name, p, s, color, shape="Box", emissive=None, strength=0.0, rot=None, collider=False, children=None, layer=None,
         extra=None, active=None):
    mat = {"color": color}
    if emissive:
        mat["emissive"] = emissive
        mat["emissiveStrength"] = strength
    o = {"name": name, "transform": {"position": pos(*p), "scale": pos(*s)}}
    if rot:
        o["transform"]["rotation"] = rot
    o["components"] = [{"type": "MeshRenderer", "fields": {"mesh": shape, "material": mat}}]
    if collider:
        o["components"].append({"type": "BoxCollider"})
    if extra:
        o["components"] += extra
    if children:
        o["children"] = children
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    return o


def volume(name, p, size, tag=None, comps=None, children=None, comment=None):
    o = {"name": name, "transform": {"position": pos(*p)},
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": pos(*size)}}]}
    if tag:
        o["tag"] = tag
    if comps:
        o["components"] += comps
    if children:
        o["children"] = children
    if comment:
        o["comment"] = comment
    return o


def recall(name, p, size, point):
    return {"template": "templates/level/recall_volume.json", "name": name, "transform": {"position": pos(*p)},
            "overrides": [{"path": "", "component": "BoxCollider", "fields": {"size": pos(*size)}},
                          {"path": "Point", "transform": {"position": pos(*point)}}]}


def camera(name, p, rot, fov=55, comment=None):
    o = {"name": name, "active": False, "transform": {"position": pos(*p), "rotation": rot},
         "components": [{"type": "Camera", "fields": {"fieldOfView": fov, "nearClip": 0.05, "priority": 10}}]}
    if comment:
        o["comment"] = comment
    return o


def door(way, leaf, p, yaw, width, path, color="#4a5058", stripe="#ffb030", comment=None, manager=True):
    """A sliding door in its own way object (left out of the navigation mesh): the leaf slides up on
    "Open" (animators/door_slide.json)."""
    comps = [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {"color": color}}},
             {"type": "BoxCollider"},
             {"type": "Animator", "fields": {"controller": "animators/door_slide.json"}}]
    if manager:
        comps.append({"type": "DoorManager", "fields": {"aniDoor": path, "isOpen": False, "isNormal": False}})
    o = {"name": way, "transform": {"position": pos(*p), "rotation": [0, yaw, 0]},
         "components": [{"type": "NavMeshArea", "fields": {"area": "None"}}],
         "children": [
             {"name": leaf, "transform": {"position": [0, 1.25, 0], "scale": pos(width, 2.5, 0.15)}, "components": comps},
             {"name": "Stripe", "transform": {"position": [0, 2.58, -0.09], "scale": pos(width, 0.08, 0.02)},
              "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {
                  "color": "#b08020", "emissive": stripe, "emissiveStrength": 0.9}}}]}]}
    if comment:
        o["comment"] = comment
    return o


def syringe(name, p, comment=None):
    """A syringe: a thin glowing barrel with a needle, lying on its side; its collider on its own
    object, on the action layer."""
    o = {"name": name, "layer": 7, "active": False, "transform": {"position": pos(*p), "rotation": [0, 0, 90]},
         "components": [{"type": "BoxCollider", "fields": {"size": [0.22, 0.5, 0.22]}},
                        {"type": "ItemMissionKimTiem", "fields": {"isItemPick": True, "isKimTiem": True,
                                                                 "missionKimTiem": "Level/DoctorRoom/MissionKimTiem"}}],
         "children": [
             mesh("Barrel", (0, 0, 0), (0.07, 0.13, 0.07), "#e8d890", "Cylinder", "#ffcc40", 0.9),
             mesh("Plunger", (0, 0.17, 0), (0.03, 0.05, 0.03), "#c0b080", "Cylinder"),
             mesh("Needle", (0, -0.18, 0), (0.012, 0.06, 0.012), "#d0d8e0", "Cylinder", "#ffffff", 0.3),
             light("Glow", 0, 0, 0.25, "#ffcc55", 0.5, 1.6)]}
    if comment:
        o["comment"] = comment
    return o


def person(name, coat, p, yaw, comps, active=True, comment=None, extra_children=()):
    parts = [
        mesh("Body", (0, 1.15, 0), (0.55, 0.5, 0.35), coat, "Capsule"),
        mesh("Head", (0, 1.78, 0), (0.3, 0.3, 0.3), "#d8b898", "Sphere", children=[
            mesh("Mask", (0, -0.08, 0.42), (0.8, 0.4, 0.3), "#a8d0c8", "Box"),
            mesh("EyeL", (-0.17, 0.1, 0.45), (0.12, 0.12, 0.1), "#101010", "Sphere"),
            mesh("EyeR", (0.17, 0.1, 0.45), (0.12, 0.12, 0.1), "#101010", "Sphere")]),
        {"name": "ArmL", "transform": {"position": pos(-0.36, 1.5, 0)},
         "children": [mesh("Sleeve", (0, -0.3, 0), (0.14, 0.3, 0.14), coat, "Capsule")]},
        {"name": "ArmR", "transform": {"position": pos(0.36, 1.5, 0)},
         "children": [mesh("Sleeve", (0, -0.3, 0), (0.14, 0.3, 0.14), coat, "Capsule")]},
        {"name": "LegL", "transform": {"position": pos(-0.14, 0.7, 0)},
         "children": [mesh("Trouser", (0, -0.35, 0), (0.18, 0.35, 0.18), "#2a3040", "Capsule")]},
        {"name": "LegR", "transform": {"position": pos(0.14, 0.7, 0)},
         "children": [mesh("Trouser", (0, -0.35, 0), (0.18, 0.35, 0.18), "#2a3040", "Capsule")]},
    ] + list(extra_children)
    o = {"name": name, "transform": {"position": pos(*p), "rotation": [0, yaw, 0]},
         "components": [{"type": "Animator", "fields": {"controller": "animators/doctor.json"}}] + comps,
         "children": parts}
    if not active:
        o["active"] = False
    if comment:
        o["comment"] = comment
    return o


# ---------------------------------------------------------------- ward (start) x -4..4, z -20..-14
ward = {"name": "Ward", "comment": "The ward the player wakes in; its door opens when the intro's doctor comes in.",
        "children": [
            floor("Floor", -4, 4, -20, -14, "#2a302e"),
            ceiling("Ceiling", -4, 4, -20, -14),
            *side("WallS", "x", -20, -4, 4, color=WARD_WALL),
            *side("WallN", "x", -14, -4, 4, [(-1.5, 1.5)], color=WARD_WALL),
            *side("WallW", "z", -4, -20, -14, color=WARD_WALL),
            *side("WallE", "z", 4, -20, -14, color=WARD_WALL),
            mesh("Bed", (0, 0.3, -18.6), (1.1, 0.6, 2.1), "#707a78", collider=False, children=[
                mesh("Sheet", (0, 0.55, 0.1), (0.95, 0.12, 0.75), "#c8ccc8"),
                mesh("Pillow", (0, 0.6, -0.4), (0.7, 0.2, 0.15), "#e0e0dc")]),
            mesh("Monitor", (-1.2, 1.4, -19.7), (0.6, 0.45, 0.1), "#1a2226", emissive="#30e0b0", strength=0.6),
            {"template": "templates/level/table.json", "name": "BedsideTable", "transform": {"position": pos(2.7, 0, -16.2)}},
            {"comment": "The drone's remote: picking it makes the chapter's drone usable at once (no drone mission in chapter 2).",
             "name": "Remote", "layer": 7, "transform": {"position": pos(2.1, 0.825, -16.2), "scale": pos(0.2, 0.05, 0.13)},
             "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {
                 "color": "#e0b020", "emissive": "#ffcc40", "emissiveStrength": 0.8}}},
                 {"type": "BoxCollider"},
                 {"type": "ItemControlFycam", "fields": {"isItemPick": True, "missionFlycam": None}}]},
            light("RemoteLight", 2.1, 2.3, -16.2, "#ffcc55", 0.8, 3),
            lamp("Lamp1", 0, -17.5, "#c8e0d8", 7, 0.7),
            door("IntroDoorWay", "IntroDoor", (0, 0, -14), 0, 3, "Level/Ward/IntroDoorWay/IntroDoor", manager=False,
                 comment="The ward's door: shut until the intro opens it (\"Open\"), open at once on later starts."),
            {"template": "templates/level/exit_sign.json", "name": "ExitSign", "transform": {"position": pos(0, 2.85, -14.15)}},
            camera("CameraIntro1", (0, 1.35, -19.0), [-8, 0, 0], 60,
                   comment="The intro's view from the bed, up and towards the door."),
            recall("Recall", (0, 1.5, -17), (7.6, 3, 5.6), (0, 0.9, 0)),
        ]}

# ---------------------------------------------------------------- corridor x -1.5..1.5, z -14..-10
corridor = {"name": "Corridor", "children": [
    floor("Floor", -1.5, 1.5, -14, -10),
    ceiling("Ceiling", -1.5, 1.5, -14, -10),
    *side("WallW", "z", -1.5, -14, -10),
    *side("WallE", "z", 1.5, -14, -10),
    lamp("Lamp1", 0, -12),
    volume("FirstControlFly", (0, 1.5, -12.2), (2.8, 3, 1.2), tag="FirstControlFly",
           comment="First walk out of the ward: the preview camera shows the drone in the doctor's room."),
    {"name": "IntroDoctorPath", "comment": "The intro doctor's waypoints, in walking order: out of the doctor's room, to the bed.",
     "children": [{"name": "P0", "transform": {"position": pos(0, 0, -11.2)}},
                  {"name": "P1", "transform": {"position": pos(0, 0, -16.4)}}]},
]}

# ---------------------------------------------------------------- doctor's room x -7..7, z -10..0
keys = []
key_layout = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"]
for i, k in enumerate(key_layout):
    row, col = (i // 3, i % 3) if i < 9 else (3, 1)
    keys.append({"name": "Key" + k, "layer": 7,
                 "transform": {"position": pos(0, 1.55 - row * 0.17, -0.17 + col * 0.17)},
                 "components": [{"type": "BoxCollider", "fields": {"size": [0.05, 0.14, 0.14]}},
                                {"type": "ItemMissionPassWord", "fields": {"key": k, "isItemPick": False,
                                                                           "missionPassWord": "Level/DoctorRoom/Keypad"}}],
                 "children": [mesh("Cap", (0, 0, 0), (0.04, 0.13, 0.13), "#d0d0c8", emissive="#ffe0a0", strength=0.5),
                              {"name": "Digit", "transform": {"position": [0.03, 0, 0], "rotation": [0, -90, 0]},
                               "components": [{"type": "Text3D", "fields": {"text": k, "fontSize": 0.1, "color": "#101010"}}]}]})

doctor_room = {"name": "DoctorRoom", "comment": "The doctor's room: the doctor behind his desk, the tray for the syringes, the store's door button (east), the cabinet room's keypad (west), the door on to the lab (north).",
               "children": [
    floor("Floor", -7, 7, -10, 0, "#2c2e30"),
    ceiling("Ceiling", -7, 7, -10, 0),
    *side("WallS", "x", -10, -7, 7, [(-1.5, 1.5)]),
    *side("WallN", "x", 0, -7, 7, [(-1.5, 1.5)]),
    *side("WallW", "z", -7, -10, 0, [(-7, -5)]),
    *side("WallE", "z", 7, -10, 0, [(-7, -5)]),
    lamp("Lamp1", 0, -6.5, intensity=1.0),
    lamp("Lamp2", 0, -2.5, "#e0f0ff", 7),
    {"template": "templates/level/exit_sign.json", "name": "ExitSign", "transform": {"position": pos(0, 2.85, -0.15)}},
    {"template": "templates/level/table.json", "name": "Desk", "transform": {"position": pos(0, 0, -5)}},
    {"comment": "The syringes' tray on the desk: the delivery point (use it with a syringe in hand); hidden when the doctor leaves.",
     "name": "Tray", "layer": 7, "transform": {"position": pos(0, 0.84, -5.2), "scale": pos(1.1, 0.05, 0.34)},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {
         "color": "#406060", "emissive": "#30e0c0", "emissiveStrength": 0.7}}},
         {"type": "BoxCollider"},
         {"type": "ItemMissionKimTiem", "fields": {"isMonster": True, "missionKimTiem": "Level/DoctorRoom/MissionKimTiem"}}]},
    light("TrayLight", 0, 2.2, -5.1, "#60f0d0", 0.9, 3.5),
    mesh("SlotStand", (0, 0.86, -4.82), (1.1, 0.08, 0.3), "#303838"),
    {"name": "Slots", "comment": "Where the delivered syringes lie, on the stand behind the tray, in delivery order.",
     "transform": {"position": pos(0, 0.98, -4.82)},
     "children": [{"name": f"Slot{i}", "transform": {"position": pos(-0.39 + 0.26 * i, 0, 0), "rotation": [0, 90, 0]}} for i in range(4)]},
    {"comment": "The instruction paper: the cabinet room's code, shown big on the screen when used.",
     "name": "Paper", "layer": 7, "transform": {"position": pos(0.75, 0.815, -4.85), "rotation": [0, 12, 0], "scale": pos(0.3, 0.01, 0.4)},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {
         "color": "#f0ecd8", "emissive": "#fff0c0", "emissiveStrength": 0.5}}},
         {"type": "BoxCollider"},
         {"type": "ItemMissionPassWord", "fields": {"isItemPick": True, "missionPassWord": "Level/DoctorRoom/Keypad"}}]},
    person("Doctor", "#e8ece8", (0, 0, -3.4), 180,
           [{"type": "AudioSource", "fields": {"clip": "audio/voice/en/doctor_syringes.wav"}},
            {"type": "DoctorMission", "fields": {
                "missionKimTiem": "Level/DoctorRoom/MissionKimTiem", "ani": "Level/DoctorRoom/Doctor",
                "boxPutKimTiem": "Level/DoctorRoom/Tray", "audioTut": "Level/DoctorRoom/Doctor",
                "audioFindJester": "audio/voice/en/doctor_find_jester.wav", "posPutKimTiem": "Level/DoctorRoom/Slots",
                "doorMission": "Level/DoctorRoom/MissionDoorWay/MissionDoor",
                "pathDoctorMove": "Level/DoctorRoom/DoctorPath", "speedMoveDoctor": 1.4,
                "speedRotateDoctor": 4, "countPath": 0}}],
           comment="The syringe mission's doctor (not the intro's): talks, takes the syringes, walks aside when all are in."),
    light("DoctorLight", 0, 2.7, -4.2, "#fff0d8", 0.8, 4),
    {"name": "DoctorPath", "comment": "The doctor's walk-off: round his desk, through the door he opens and into the lab, to its card table (the lab's DoctorSpot), where its closing scene finds him.",
     "children": [{"name": "W0", "transform": {"position": pos(1.3, 0, -2.2)}},
                  {"name": "W1", "transform": {"position": pos(0, 0, -0.6)}},
                  {"name": "W2", "transform": {"position": pos(0, 0, LAB_Z + 1.4)}},
                  {"name": "W3", "transform": {"position": pos(2.6, 0, LAB_Z + 4.6)}}]},
    {"name": "DeskSpot", "comment": "Open floor before the desk.", "transform": {"position": pos(0, 0, -6.6)}},
    camera("CameraStartMission", (2.6, 1.9, -7.6), [8, -20, 0], 55, comment="Frames the doctor during his talk."),
    {"comment": "The mission's volume just inside the room: walking in starts the syringe mission.",
     "name": "MissionKimTiem", "transform": {"position": pos(0, 1.5, -8.4)},
     "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [4, 3, 2.6]}},
                    {"type": "MissionKimTiem", "fields": {
                        "posRevive": "RevivePoints/Mission0",
                        "aniButtonDoor": ["Level/DoctorRoom/StoreButton"],
                        "allFinishMission": 4, "countItemKimTiem": 0,
                        "kimTiem": ["Level/Store/KimTiem0", "Level/Store/KimTiem1", "Level/DoctorRoom/KimTiem2", "Level/Cabinet/KimTiem3"],
                        "boxStartMission": None,
                        "cameraStartMission": "Level/DoctorRoom/CameraStartMission",
                        "aniDoorFlycam": "Level/DoctorRoom/DroneHatch/Leaf",
                        "doctorMission": "Level/DoctorRoom/Doctor",
                        "kimTiemPlayer": "Player/KimTiemHand"}}]},
    {"comment": "The store's door button beside its door: locked until the mission starts, then it opens the store.",
     "name": "StoreButton", "layer": 7, "transform": {"position": pos(6.86, 1.3, -4.3), "rotation": [0, -90, 0], "scale": pos(0.28, 0.28, 0.08)},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {"color": "#3a3020", "emissive": "#ffb030", "emissiveStrength": 0.5}}},
                    {"type": "BoxCollider"},
                    {"type": "Animator", "fields": {"controller": "animators/disk_button.json"}},
                    {"type": "ItemMissionKimTiem", "fields": {"isDoor": True, "missionKimTiem": "Level/DoctorRoom/MissionKimTiem",
                                                             "door": "Level/Store/StoreDoorWay/StoreDoor"}}],
     "children": [{"name": "Cap", "transform": {"position": [0, 0, -0.6], "scale": [0.7, 0.7, 0.5]},
                   "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {"color": "#803020"}}}],
                   "children": [{"name": "Lit", "active": False,
                                 "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {
                                     "color": "#40ff80", "emissive": "#40ff80", "emissiveStrength": 1.5}}}]}]}]},
    wall_lamp("StoreLamp", 6.85, -6, -90, "#ffb040", "#ffb030"),
    {"comment": "The cabinet room's keypad: type the code on the paper to open its door.",
     "name": "Keypad", "transform": {"position": pos(-6.88, 0, -4.0), "rotation": [0, 0, 0]},
     "components": [{"type": "MissionPassWord", "fields": {"passwordMission": "40718",
                                                         "instructionPaper": "templates/game2/instruction_paper.json",
                                                         "doorPassWord": "Level/Cabinet/CabinetDoorWay/CabinetDoor",
                                                         "txtPassWord": "Level/DoctorRoom/Keypad/Screen"}}],
     "children": [mesh("Plate", (-0.03, 1.35, 0), (0.04, 0.9, 0.62), "#202428", emissive="#30e0c0", strength=0.15),
                  mesh("ScreenBack", (0.0, 1.74, 0), (0.03, 0.12, 0.5), "#05100c"),
                  {"name": "Screen", "transform": {"position": [0.025, 1.74, 0], "rotation": [0, -90, 0]},
                   "components": [{"type": "Text3D", "fields": {"text": "", "fontSize": 0.09, "color": "#60ffb0"}}]}] + keys},
    {"name": "KeypadSpot", "comment": "Open floor before the keypad.", "transform": {"position": pos(-5.2, 0, -4.0)}},
    light("KeypadLight", -6.2, 2.0, -4.0, "#fff0d0", 0.7, 2.5),
    syringe("KimTiem2", (-6.2, 1.05, -1.0)),
    block("Cupboard", -6.3, 0.5, -1.0, 1.0, 1.0, 1.4, "#4a4036"),
    {"comment": "Where the chapter's drone rests: the preview camera looks at it.",
     "name": "DroneDock", "transform": {"position": pos(-4.5, 0, -7.5)},
     "children": [mesh("Pad", (0, 0.4, 0), (0.9, 0.8, 0.9), "#283038", emissive="#30e0c0", strength=0.3, collider=True)]},
    door("DroneHatch", "Leaf", (-4.5, 2.6, -10), 0, 1.0, "Level/DoctorRoom/DroneHatch/Leaf", manager=False,
         comment="The drone's hatch over the dock; closes when the mission starts."),
    camera("CameraControlFlyCam", (-1.0, 2.4, -9.4), [12, -62, 0], 55,
           comment="The drone preview: the dock and the drone over it, seen from the doorway."),
    recall("Recall", (0, 1.5, -5), (13.6, 3, 9.6), (-4.5, 0.9, -2.5)),
    door("MissionDoorWay", "MissionDoor", (0, 0, 0), 0, 3, "Level/DoctorRoom/MissionDoorWay/MissionDoor",
         comment="The way on to the lab: opens when the last syringe is in."),
]}
for c in doctor_room["children"]:
    if c.get("name") == "Doctor":
        c["children"].append(mesh("Cross", (0, 1.3, 0.19), (0.12, 0.12, 0.02), "#c02020", emissive="#ff3030", strength=0.6))

# ---------------------------------------------------------------- store east x 7..12, z -9..-3
store = {"name": "Store", "comment": "The syringe store behind its door button: two syringes on the shelf.", "children": [
    floor("Floor", 7, 12, -9, -3),
    ceiling("Ceiling", 7, 12, -9, -3),
    *side("WallS", "x", -9, 7, 12),
    *side("WallN", "x", -3, 7, 12),
    *side("WallE", "z", 12, -9, -3),
    *side("WallW", "z", 7, -9, -7, lintel=False),
    *side("WallW", "z", 7, -5, -3, lintel=False),
    door("StoreDoorWay", "StoreDoor", (7, 0, -6), 90, 2, "Level/Store/StoreDoorWay/StoreDoor"),
    block("Shelf", 11.5, 0.5, -6, 0.8, 1.0, 4.6, "#4a4036"),
    syringe("KimTiem0", (11.4, 1.05, -7.2)),
    syringe("KimTiem1", (11.4, 1.05, -4.8)),
    lamp("Lamp1", 9.5, -6, "#c0fff0", 6, 0.8),
]}

# ---------------------------------------------------------------- cabinet west x -12..-7, z -9..-3
cabinet = {"name": "Cabinet", "comment": "The cabinet room behind the keypad door: one syringe.", "children": [
    floor("Floor", -12, -7, -9, -3),
    ceiling("Ceiling", -12, -7, -9, -3),
    *side("WallS", "x", -9, -12, -7),
    *side("WallN", "x", -3, -12, -7),
    *side("WallW", "z", -12, -9, -3),
    door("CabinetDoorWay", "CabinetDoor", (-7, 0, -6), 90, 2, "Level/Cabinet/CabinetDoorWay/CabinetDoor"),
    block("Shelf", -11.5, 0.5, -6, 0.8, 1.0, 3.0, "#4a4036"),
    syringe("KimTiem3", (-11.4, 1.05, -6)),
    lamp("Lamp1", -9.5, -6, "#c0fff0", 6, 0.8),
]}

# ---------------------------------------------------------------- vestibule x -1.5..1.5, z 22..28
vz0 = LAB_Z + 22
vestibule = {"name": "Vestibule", "comment": "Between the lab and the jester's rooms: the key-card door, then a pit on the west half.", "children": [
    floor("FloorA", -1.5, 1.5, vz0, vz0 + 2.5),
    floor("FloorB", 0, 1.5, vz0 + 2.5, vz0 + 5.5),
    floor("FloorC", -1.5, 1.5, vz0 + 5.5, JESTER_Z),
    ceiling("Ceiling", -1.5, 1.5, vz0, JESTER_Z),
    *side("WallW", "z", -1.5, vz0, JESTER_Z),
    *side("WallE", "z", 1.5, vz0, JESTER_Z),
    door("KeyCardDoorWay", "KeyCardDoor", (0, 0, vz0 + 1), 0, 3, "Level/Vestibule/KeyCardDoorWay/KeyCardDoor",
         comment="The key-card door: the lab's key card at its reader opens it."),
    {"comment": "The card reader beside the door.", "name": "CardReader", "layer": 7,
     "transform": {"position": pos(1.38, 1.3, vz0 + 0.5), "rotation": [0, -90, 0], "scale": pos(0.22, 0.32, 0.08)},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "Box", "material": {"color": "#202830", "emissive": "#ffcc40", "emissiveStrength": 0.7}}},
                    {"type": "BoxCollider"},
                    {"type": "DoorKeyCard", "fields": {"doorManager": "Level/Vestibule/KeyCardDoorWay/KeyCardDoor"}}]},
    light("ReaderLight", 0.8, 2.2, vz0 + 0.4, "#ffcc55", 0.8, 3),
    {"template": "templates/level/pit.json", "name": "Pit", "transform": {"position": pos(-0.75, 0, vz0 + 4)}},
    wall_lamp("PitLamp", -1.35, vz0 + 4, 90, "#ff3020", "#ff3020"),
    lamp("Lamp1", 0, vz0 + 5.8),
]}

# ---------------------------------------------------------------- templates
level_children = [ward, corridor, doctor_room, store, cabinet, vestibule]
if HAVE_LAB:
    level_children.append({"template": "templates/game2/lab.json", "name": "Lab", "transform": {"position": pos(0, 0, LAB_Z)},
                           "overrides": [{"path": "MissionColor", "component": "MissionColor", "fields": {
                               "doctorMission": "Level/DoctorRoom/Doctor",
                               "kimTiemColor": "Player/KimTiemColor/Syringe"}}]})
if HAVE_JESTER:
    level_children.append({"template": "templates/game2/jester_rooms.json", "name": "JesterRooms",
                           "transform": {"position": pos(0, 0, JESTER_Z)}})
    tmpl = open(os.path.join(ROOT, "content/templates/game2/jester_rooms.json")).read()
    if "FinshChapter2" not in tmpl:
        # Until the template's finish volume carries the chapter's end itself.
        level_children.append(volume("FinishChapter", (8, 1.5, JESTER_Z + 40), (3, 3, 4),
                                     comps=[{"type": "FinshChapter2", "fields": {"posMoveFinish": "Level/JesterRooms/Finish/PosMoveFinish"}}],
                                     comment="The chapter's finish over the tower room's finish frame (inside the room's volume)."))

level = {"name": "Level", "components": [{"type": "NavMeshSurface", "fields": {
    "agentRadius": 0.4, "agentHeight": 2.0, "maxClimb": 0.4, "maxSlope": 45}}], "children": level_children}

# ---------------------------------------------------------------- HUD pieces
def counter(name, entry, text, active):
    return {"name": name, "active": active, "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
        {"type": "Image", "fields": {"color": "#000000a0", "raycastTarget": False}}],
        "children": [
            {"name": "Label", "components": [
                {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0.62, 1], "sizeDelta": [-16, 0], "anchoredPosition": [8, 0]}},
                {"type": "Text", "fields": {"fontSize": 34, "color": "#e8e8e8", "alignment": "MiddleRight"}},
                {"type": "LocalizedText", "fields": {"table": "ui", "entry": entry}}]},
            {"name": "Count", "components": [
                {"type": "UiRect", "fields": {"anchorMin": [0.62, 0], "anchorMax": [1, 1], "sizeDelta": [-16, 0], "anchoredPosition": [0, 0]}},
                {"type": "Text", "fields": {"text": text, "fontSize": 40, "color": "#ffcc55", "alignment": "MiddleLeft"}}]}]}


def popup(i, cls, fields, title, text, video_call=None):
    o = {"template": "templates/game1/popup.json", "name": f"Popup{i}",
         "components": [{"type": cls, "fields": fields}],
         "overrides": [{"path": "Box/Title", "component": "LocalizedText", "fields": {"entry": title}},
                       {"path": "Box/Text", "component": "LocalizedText", "fields": {"entry": text}}]}
    if video_call:
        o["overrides"] += [{"path": "Box/BtnVideo", "active": True},
                           {"path": "Box/BtnVideo", "component": "Button",
                            "fields": {"onClick": {"target": f"HUD/OfferPopups/Popup{i}", "call": video_call}}}]
    return o


popups = [
    popup(0, "GetRemote", {"isLoop": False}, "FlyPreviewTitle", "FlyPreviewText", "GetRemote.EventGetVideo"),
    popup(1, "PopupManager", {"isLoop": True}, "StoreLockedTitle", "StoreLockedText"),
    popup(2, "GetKimTiemx1", {"isLoop": True, "missionKim": "Level/DoctorRoom/MissionKimTiem"}, "SyringesTitle", "SyringesText",
          "GetKimTiemx1.EventGetVideo"),
    popup(3, "AutoTiemMonster", {"isLoop": True, "missionColor": "Level/Lab/MissionColor"}, "AutoInjectTitle", "AutoInjectText",
          "AutoTiemMonster.EventGetVideo") if HAVE_LAB else
    popup(3, "PopupManager", {"isLoop": True}, "AutoInjectTitle", "AutoInjectText"),
    popup(4, "PopupManager", {"isLoop": True}, "HandsFullTitle", "HandsFullText"),
]
popups[0]["comment"] = "The drone preview's notice (the remote offer)."

hud = {"template": "templates/hud/chapter_hud.json", "children": [
    {"comment": "The mission counters, count / target, left above the stick.", "name": "Counters", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0.05, 0], "anchorMax": [0.05, 0], "sizeDelta": [460, 84], "anchoredPosition": [0, 450], "pivot": [0, 0]}}],
     "children": [counter("Syringes", "CounterSyringes", "0/4", True), counter("Potions", "CounterPotions", "0/3", False)]},
    {"comment": "The chapter's offer popups by child index, lifted above the play HUD and the tutorials as the HUD's own panels are: 0 the drone preview's, 1 the locked store, 2 the one-syringe offer (repeats), 3 the auto-inject offer, 4 hands full.",
     "name": "OfferPopups", "components": [
         {"type": "Canvas", "fields": {"sortOrder": 20, "overrideSorting": True}},
         {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}}],
     "children": popups}],
    "overrides": [
        {"path": "Settings", "component": "SettingControler", "fields": {"audioManager": "Audio"}},
        {"path": "Play/PanelGamePlay/BtnJump", "component": "Button", "fields": {"onClick": {"target": "Player", "call": "ControlPlayer.EventJump"}}},
        {"path": "Play/PanelGamePlay/BtnSpeedUp", "component": "Button", "fields": {"onClick": {"target": "Player", "call": "ControlPlayer.RunEventSpeedUp"}}},
        {"path": "Play/PanelGamePlay/BtnPick", "component": "Button", "fields": {"onClick": {"target": "Player", "call": "PlayerManager.PickItem"}}},
        {"path": "Subtitles", "component": "Subtitles", "fields": {
            "sources": ["IntroDoctor", "Level/DoctorRoom/Doctor", "Audio/Mission"],
            "voiceLines": [{"table": "tutorial", "entry": f"Tut_2_{i}", "showText": False,
                            "clips": [f"audio/voice/en/tutorial_2_{i}.wav", f"audio/voice/vi/tutorial_2_{i}.wav"]}
                           for i in range(1, 7)] + [
                {"entry": e, "clips": [f"audio/voice/en/{c}.wav", f"audio/voice/vi/{c}.wav"]}
                for e, c in (("Voice_DoctorIntro", "doctor_intro"), ("Voice_DoctorSyringes", "doctor_syringes"),
                             ("Voice_DoctorFindJester", "doctor_find_jester"))]}},
        {"path": "Play/PanelGamePlay/BtnControlFlyycam", "component": "Button", "fields": {"onClick": {"target": "Player", "call": "PlayerManager.EventMoveFlyCam"}}}]}

eye_fx = {"comment": "The waking-up eyes over the intro camera: lids over the top and bottom of the screen and a dim red haze.",
          "name": "IntroFx", "components": [{"type": "Canvas", "fields": {"sortOrder": 7}}],
          "children": [{"name": "EyeFx", "active": False, "components": [
              {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
              {"type": "Image", "fields": {"color": "#30000040", "raycastTarget": False}}],
              "children": [
                  {"name": "LidTop", "components": [
                      {"type": "UiRect", "fields": {"anchorMin": [0, 0.62], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
                      {"type": "Image", "fields": {"color": "#000000f0", "raycastTarget": False}}]},
                  {"name": "LidBottom", "components": [
                      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.38], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
                      {"type": "Image", "fields": {"color": "#000000f0", "raycastTarget": False}}]}]}]}

fade = {"comment": "The chapter end's fade to black, over the play HUD and the tutorials but under the HUD's panels, so the win panel shows on the black screen.", "name": "Fade", "components": [{"type": "Canvas", "fields": {"sortOrder": 15}}],
        "children": [{"name": "FadeEndGame", "active": False, "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
            {"type": "Image", "fields": {"color": "#00000000", "raycastTarget": False}}]}]}

missions = ["Level/DoctorRoom/MissionKimTiem"]
if HAVE_LAB:
    missions.append("Level/Lab/MissionColor")
if HAVE_JESTER and HAVE_LAB:
    missions.append("Level/JesterRooms/IntroRoomJester")

gm = {"name": "GameManager", "components": [{"type": "GameManager2", "fields": {
    "missionManagers": missions, "popupManager": "HUD/OfferPopups", "isShowInter": True,
    "fadeEndGame": "Fade/FadeEndGame",
    "uiMissionKimTiem": "HUD/Counters/Syringes", "uiMissionColorThuoc": "HUD/Counters/Potions",
    "txtMissionKimTiem": "HUD/Counters/Syringes/Count", "txtMissionColorThuoc": "HUD/Counters/Potions/Count",
    "eventControlFlycam": "Drone", "cameraControlFlyCam": "Level/DoctorRoom/CameraControlFlyCam"}}]}

revive = {"comment": "Where the player stands when the chapter starts at mission 0: the ward. The lab and the jester's rooms carry their own.",
          "name": "RevivePoints", "children": [
              {"template": "templates/level/revive_point.json", "name": "Mission0", "transform": {"position": pos(0, 0, -17)}}]}

intro = {"comment": "The chapter's opening: wake in the ward, the intro doctor walks in, talks, walks out.",
         "name": "Intro", "components": [{"type": "IntroGame2", "fields": {
             "cameraIntro1": "Level/Ward/CameraIntro1", "eyeFx": "IntroFx/EyeFx", "doctor": "IntroDoctor",
             "aniDoctor": "IntroDoctor", "audioDoctor": "IntroDoctor", "pathDoctor": "Level/Corridor/IntroDoctorPath",
             "speedMoveDoctor": 1.6, "speedRotateDoctor": 5, "speedRotateCamera": 2.5,
             "aniDoorIntro": "Level/Ward/IntroDoorWay/IntroDoor", "countPath": 0}}]}
intro_doctor = person("IntroDoctor", "#dfe6e2", (0, 0, -9.2), 180, [{"type": "AudioSource", "fields": {"clip": "audio/voice/en/doctor_intro.wav"}}],
                      comment="The intro's own doctor, hidden once the intro is over.")

hand = {"comment": "The syringe in the player's hand, low on the right of the view.", "name": "KimTiemHand", "active": False, "transform": {"position": [0.32, 0.42, 0.6], "rotation": [70, 0, 0]},
        "children": [mesh("Barrel", (0, 0, 0), (0.05, 0.1, 0.05), "#e8d890", "Cylinder", "#ffcc40", 0.6),
                     mesh("Needle", (0, 0.14, 0), (0.01, 0.05, 0.01), "#d0d8e0", "Cylinder")]}

player = {"template": "templates/player.json", "transform": {"position": pos(0, 1.08, -17.0)},
          "components": [{"type": "PlayerChapter2"}],
          "overrides": [
              {"path": "Camera", "active": False},
              {"path": "", "component": "ControlPlayer", "fields": {"joystick": "HUD/Play/PanelGamePlay/ControlGame"}},
              {"path": "", "component": "PlayerManager", "fields": {"eventControlFlycam": "Drone", "posCallBackFlycam": "Level/Ward/Recall"}},
              {"path": "LookHud", "component": "StickRelease", "fields": {"controls": "HUD/Play/PanelGamePlay/ControlGame"}}]}

drone = {"template": "templates/player/drone.json", "active": False, "transform": {"position": pos(-4.5, 1.5, -7.5)}}

tutorials = {"template": "templates/tutorials.json", "overrides": [{"path": "", "component": "TutorialAction", "fields": {
    "dataTuts": [{"strTut": f"Tut_2_{i}", "audioTut": f"audio/voice/en/tutorial_2_{i}.wav"} for i in range(1, 7)],
    "cameraTutControlFlycam": None}}]}

shake = {"comment": "The camera shake service (bites, attacks).", "name": "CameraShake", "components": [{"type": "CameraShake"}]}

extra = ["Player", "Drone", "Level/DoctorRoom/Doctor", "IntroDoctor"]
if HAVE_JESTER:
    extra += ["Level/JesterRooms/Jester", "Level/JesterRooms/Jester/Voice2", "Level/JesterRooms/PianoSound"]
if HAVE_LAB:
    extra += [f"Level/Lab/Monsters/Monster{i}/Body" for i in range(3)]
audio = {"template": "templates/audio.json", "overrides": [
    {"path": "Music", "component": "AudioSource", "fields": {"clip": "audio/music/chapter2_ambient_loop.wav"}},
    {"path": "", "component": "AudioManager", "fields": {"allAudioExtra": extra}}]}

scene = {"comment": "Chapter 2: the ward, the doctor's rooms, the lab, the key-card vestibule and the jester's rooms (level plan: docs/levels/game2.md).",
         "objects": [
             {"name": "Environment", "components": [{"type": "RenderSettings", "fields": {
                 "ambientColor": "#0a0e0e", "backgroundColor": "#020203", "fogMode": "Linear", "fogColor": "#050507", "fogStart": 3, "fogEnd": 24}}]},
             level, audio, hud, eye_fx, fade, gm, revive, intro, intro_doctor, player, drone, tutorials, shake]}

# the hand syringe goes under the player's hold point (the template's Player/Camera/Hold)
player["children"] = [hand]
if HAVE_LAB:
    player["children"].append({"template": "templates/game2/lab_hand_syringe.json", "name": "KimTiemColor",
                               "comment": "The potion syringe in the hand (the camera's height added to the lab's placement).",
                               "transform": {"position": [0.32, 0.4, 0.7]}})
with open(os.path.join(ROOT, "content/scenes/Game2.json"), "w") as f:
    json.dump(scene, f, indent=2, ensure_ascii=False)
    f.write("\n")
