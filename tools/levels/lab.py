#!/usr/bin/env python3
# Writes the lab room template (templates/game2/lab.json and lab_hand_syringe.json), the blue monster's
# body, their animators and materials and the potion swatch sprites. Run from the repository root:
#   python3 tools/levels/lab.py
import json, os, struct, zlib

ROOT = os.getcwd()
C = os.path.join(ROOT, "content")

def write(rel, data):
    path = os.path.join(C, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")

def r(v):
    return [round(x, 4) for x in v]

def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, layer=None, active=None,
        comment=None, tag=None):
    o = {"name": name}
    if comment: o["comment"] = comment
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if active is not None: o["active"] = active
    t = {}
    if pos is not None: t["position"] = r(pos)
    if rot is not None: t["rotation"] = r(rot)
    if scale is not None: t["scale"] = r(scale) if isinstance(scale, (list, tuple)) else scale
    if t: o["transform"] = t
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def use(template, name=None, pos=None, rot=None, overrides=None, children=None, active=None):
    o = {"template": template}
    if name: o["name"] = name
    t = {}
    if pos is not None: t["position"] = r(pos)
    if rot is not None: t["rotation"] = r(rot)
    if t: o["transform"] = t
    if active is not None: o["active"] = active
    if overrides: o["overrides"] = overrides
    if children: o["children"] = children
    return o

def mesh(kind, material, enabled=None):
    f = {"mesh": kind, "material": material}
    if enabled is not None: f["enabled"] = enabled
    return {"type": "MeshRenderer", "fields": f}

def box(size=None, center=None, trigger=False):
    f = {}
    if size is not None: f["size"] = r(size)
    if center is not None: f["center"] = r(center)
    if trigger: f["isTrigger"] = True
    return {"type": "BoxCollider", "fields": f} if f else {"type": "BoxCollider"}

def light(color, intensity, rng, kind="Point", spot=None):
    f = {"type": kind, "color": color, "intensity": intensity, "range": rng}
    if spot: f["spotAngle"] = spot
    return {"type": "Light", "fields": f}

def text3d(text, size, color="#ffffff"):
    return {"type": "Text3D", "fields": {"text": text, "fontSize": size, "color": color}}

def solid(name, pos, scale, material, kind="Box", collider=True, rot=None):
    comps = [mesh(kind, material)]
    if collider: comps.append(box())
    return obj(name, pos, rot, scale, comps)

# ---------------------------------------------------------------- materials
M = "materials/"
materials = {
    "lab_floor": {"color": "#23282a"},
    "lab_wall": {"color": "#363c3e"},
    "lab_trim": {"color": "#1c2022"},
    "lab_machine": {"color": "#2b4a4e", "emissive": "#1a6a66", "emissiveStrength": 0.25},
    "lab_panel": {"color": "#1d2b2e"},
    "lab_glass": {"color": "#9fd8d8", "emissive": "#40a0a0", "emissiveStrength": 0.2},
    "lab_bed": {"color": "#4a4f54"},
    "lab_sheet": {"color": "#8c9498"},
    "lab_switch": {"color": "#d8dcdc", "emissive": "#ffffff", "emissiveStrength": 0.7},
    "lab_screen": {"color": "#101418", "emissive": "#c8d8e0", "emissiveStrength": 0.15},
    "lab_reset": {"color": "#b8bcc0", "emissive": "#ffffff", "emissiveStrength": 0.45},
    "lab_select": {"color": "#ffffff", "emissive": "#ffffff", "emissiveStrength": 1.4},
    "lab_syringe": {"color": "#d8e4e8", "emissive": "#ffffff", "emissiveStrength": 0.2},
    "lab_card": {"color": "#e0b020", "emissive": "#ffd040", "emissiveStrength": 0.8},
    "lab_tv": {"color": "#1a1c1e"},
    "lab_tv_screen": {"color": "#0c1412", "emissive": "#304840", "emissiveStrength": 0.3},
    "lab_danger": {"color": "#5a1010", "emissive": "#ff2020", "emissiveStrength": 1.0},
    "monster_skin": {"color": "#3060d8", "emissive": "#2040c0", "emissiveStrength": 0.55},
    "monster_dark": {"color": "#1a2f70", "emissive": "#0c1c60", "emissiveStrength": 0.2},
    "monster_eye": {"color": "#ff3020", "emissive": "#ff2010", "emissiveStrength": 1.8},
    "monster_mouth": {"color": "#100408"},
}
POTIONS = [
    ("red", "#d02828", "●"), ("blue", "#2a58e8", "▲"), ("yellow", "#e8c820", "■"),
    ("purple", "#9030d0", "●▲"), ("orange", "#e87818", "●■"), ("green", "#30b848", "▲■"),
]
for i, (name, col, _) in enumerate(POTIONS):
    materials["lab_potion_%d" % i] = {"color": col, "emissive": col, "emissiveStrength": 0.9}
for k, v in materials.items():
    write(M + k + ".json", v)
PM = [M + "lab_potion_%d.json" % i for i in range(6)]

# ---------------------------------------------------------------- potion swatches
def png(path, rgb, size=16):
    raw = b""
    r0, g0, b0 = rgb
    for y in range(size):
        raw += b"\x00"
        for x in range(size):
            edge = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
            raw += bytes([255, 255, 255, 255]) if edge else bytes([r0, g0, b0, 255])
    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    full = os.path.join(C, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
SPRITES = []
for i, (_, col, _) in enumerate(POTIONS):
    p = "textures/lab/potion_%d.png" % i
    png(p, tuple(int(col[j:j + 2], 16) for j in (1, 3, 5)))
    SPRITES.append(p)

# ---------------------------------------------------------------- animators
write("animators/lab_button.json", {
    "parameters": {"Select": "bool"},
    "default": "Up",
    "states": [
        {"name": "Up", "length": 0.12, "poses": [{"target": "Cap", "duration": 0.12, "position": [0, 0, 0]}],
         "events": [{"setActive": False, "target": "Ring"}]},
        {"name": "Down", "length": 0.12, "poses": [{"target": "Cap", "duration": 0.12, "position": [0, 0, 0.03]}],
         "events": [{"setActive": True, "target": "Ring"}]},
    ],
    "transitions": [
        {"from": "Up", "to": "Down", "bool": "Select"},
        {"from": "Down", "to": "Up", "bool": "Select", "is": False},
    ],
})
write("animators/lab_bottle.json", {
    "parameters": {"Run": "bool"},
    "default": "Empty",
    "states": [
        {"name": "Empty", "length": 0.2, "events": [{"setActive": False, "target": "Glow"}],
         "poses": [{"target": "Stopper", "duration": 0.2, "position": [0, 0.2, 0]}]},
        {"name": "Full", "length": 1.2, "loop": True, "events": [{"setActive": True, "target": "Glow"}],
         "poses": [{"target": "Stopper", "duration": 0.2, "position": [0, 0.2, 0]},
                   {"target": "Glow", "duration": 0.6, "scale": [0.2, 0.02, 0.2]},
                   {"target": "Glow", "start": 0.6, "duration": 0.6, "scale": [0.26, 0.02, 0.26]}]},
    ],
    "transitions": [
        {"from": "Empty", "to": "Full", "bool": "Run"},
        {"from": "Full", "to": "Empty", "bool": "Run", "is": False},
    ],
})
write("animators/lab_flicker.json", {
    "parameters": {},
    "default": "Flicker",
    "states": [{"name": "Flicker", "length": 2.3, "loop": True, "events": [
        {"at": 0, "setActive": True, "target": "Bulb"},
        {"at": 0.9, "setActive": False, "target": "Bulb"},
        {"at": 1.0, "setActive": True, "target": "Bulb"},
        {"at": 1.06, "setActive": False, "target": "Bulb"},
        {"at": 1.5, "setActive": True, "target": "Bulb"},
        {"at": 2.1, "setActive": False, "target": "Bulb"}]}],
    "transitions": [],
})
# The monster: lying asleep ("Nam"), sitting up ("NgoiDay"), and its attack (bool "Attack").
def limbs(arm, leg, head, jaw, torso, model_pos=(0, 0, 0), model_rot=(0, 0, 0), d=0.6):
    return [
        {"target": "Model", "duration": d, "position": list(model_pos), "rotation": list(model_rot)},
        {"target": "Model/ArmL", "duration": d, "rotation": list(arm)},
        {"target": "Model/ArmR", "duration": d, "rotation": [arm[0], -arm[1], -arm[2]]},
        {"target": "Model/LegL", "duration": d, "rotation": list(leg)},
        {"target": "Model/LegR", "duration": d, "rotation": list(leg)},
        {"target": "Model/Head", "duration": d, "rotation": list(head)},
        {"target": "Model/Head/Jaw", "duration": d * 0.5, "rotation": list(jaw)},
        {"target": "Model/Torso", "duration": d, "rotation": list(torso)},
    ]
write("animators/blue_monster.json", {
    "parameters": {"Nam": "trigger", "NgoiDay": "trigger", "Attack": "bool"},
    "default": "Nam",
    "states": [
        {"name": "Nam", "length": 2.4, "loop": True,
         "poses": limbs((0, 0, 8), (0, 0, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0), model_rot=(-90, 0, 0), d=0.8) + [
             {"target": "Model/Torso", "start": 0.8, "duration": 0.8, "scale": [0.74, 0.5, 0.5]},
             {"target": "Model/Torso", "start": 1.6, "duration": 0.8, "scale": [0.7, 0.46, 0.46]}]},
        {"name": "NgoiDay", "length": 2.0, "loop": True,
         "poses": limbs((-20, 0, 20), (-90, 0, 0), (10, 0, 0), (20, 0, 0), (20, 0, 0)) + [
             {"target": "Model/Head", "start": 0.8, "duration": 0.6, "rotation": [10, 25, 0]},
             {"target": "Model/Head", "start": 1.4, "duration": 0.6, "rotation": [10, -25, 0]}]},
        {"name": "Attack", "length": 0.7, "loop": True,
         "poses": limbs((-95, 0, 10), (0, 0, 0), (-10, 0, 0), (35, 0, 0), (25, 0, 0), d=0.3) + [
             {"target": "Model/Head/Jaw", "start": 0.35, "duration": 0.2, "rotation": [8, 0, 0]},
             {"target": "Model/ArmL", "start": 0.35, "duration": 0.3, "rotation": [-70, 0, 25]},
             {"target": "Model/ArmR", "start": 0.35, "duration": 0.3, "rotation": [-70, 0, -25]}]},
    ],
    "transitions": [
        {"from": "any", "to": "Attack", "bool": "Attack"},
        {"from": "any", "to": "Nam", "trigger": "Nam"},
        {"from": "any", "to": "NgoiDay", "trigger": "NgoiDay"},
    ],
})

# ---------------------------------------------------------------- the monster's body
SKIN, DARK, EYE, MOUTH = M + "monster_skin.json", M + "monster_dark.json", M + "monster_eye.json", M + "monster_mouth.json"
def limb(name, pos, length, width, mat, extra=()):
    # Pivots at the joint; the mesh hangs below it.
    return obj(name, pos, children=[obj("Mesh", (0, -length / 2, 0), None, (width, length / 2, width),
                                        [mesh("Capsule", mat)])] + list(extra))
STUCK = obj("Stuck", (0.06, -0.45, 0.08), (0, 0, 70), active=False,
    comment="The syringe an injection leaves in the arm (shown by the colour mission).",
    children=[obj("Syringe", None, None, (0.05, 0.14, 0.05), [mesh("Cylinder", PM[0])]),
              obj("Needle", (0, -0.2, 0), None, (0.012, 0.07, 0.012), [mesh("Cylinder", M + "lab_syringe.json")])])
body = obj("BlueMonster",
    comment="The blue monster, hunched and blue, with its attack (YeuTinhXanh) on the root, which is what moves. "
            "The root stands at hip height; asleep it lies on its back with its head along local -Z. Its trigger "
            "sphere is small (0.45 m) so the player injects it from outside. Uses set posPlayerLook's and the "
            "attack camera's placement if they differ, and the sound's clip.",
    comps=[
        {"type": "Animator", "fields": {"controller": "animators/blue_monster.json", "speed": 1}},
        {"type": "SphereCollider", "fields": {"radius": 0.45, "isTrigger": True}},
        {"type": "AudioSource", "fields": {"clip": "audio/sfx/blue_monster_sleep_loop.wav", "loop": True,
                                           "volume": 0.5, "playOnActivate": True}},
        {"type": "YeuTinhXanh", "fields": {
            "ani": "BlueMonster", "offsetPlayer": 1.3, "audioYeuTinh": "BlueMonster",
            "clipAttack": "audio/sfx/blue_monster_attack.wav", "speedMove": 1.6, "speedRotate": 4,
            "posPlayerLook": "BlueMonster/Model/Head", "cameraAttack": "BlueMonster/AttackCamera"}},
    ],
    children=[
        obj("Model", children=[
            obj("Torso", (0, 0.4, 0), (20, 0, 0), (0.7, 0.46, 0.46), [mesh("Capsule", SKIN)]),
            obj("Head", (0, 0.95, 0.12), children=[
                obj("Skull", None, None, (0.46, 0.42, 0.44), [mesh("Sphere", SKIN)]),
                obj("Brow", (0, 0.09, 0.17), None, (0.4, 0.07, 0.14), [mesh("Box", DARK)]),
                obj("EyeL", (-0.1, 0.03, 0.2), None, 0.08, [mesh("Sphere", EYE)]),
                obj("EyeR", (0.1, 0.03, 0.2), None, 0.08, [mesh("Sphere", EYE)]),
                obj("Jaw", (0, -0.12, 0.02), children=[
                    obj("Mesh", (0, -0.05, 0.1), None, (0.32, 0.08, 0.26), [mesh("Box", DARK)]),
                    obj("Mouth", (0, 0.0, 0.18), None, (0.24, 0.04, 0.06), [mesh("Box", MOUTH)])]),
            ]),
            limb("ArmL", (-0.42, 0.72, 0.05), 0.85, 0.16, SKIN, [STUCK]),
            limb("ArmR", (0.42, 0.72, 0.05), 0.85, 0.16, SKIN),
            limb("LegL", (-0.18, 0.05, 0), 0.7, 0.2, DARK),
            limb("LegR", (0.18, 0.05, 0), 0.7, 0.2, DARK),
        ]),
        obj("AttackCamera", (0, 0.55, 1.25), (-22, 180, 0), active=False,
            comment="The attack view: the face close, from below, lit red.",
            comps=[{"type": "Camera", "fields": {"fieldOfView": 55, "nearClip": 0.05, "priority": 20}}],
            children=[obj("UnderLight", (0, -0.3, -0.3), comps=[light("#ff3020", 1.6, 2.5)])]),
    ])
write("templates/creatures/blue_monster_body.json", body)


# ---------------------------------------------------------------- the lab
MC = "Lab/MissionColor"
W, D, H = 18.0, 22.0, 3.2
def walls():
    ws = []
    mat = M + "lab_wall.json"
    t = 0.2
    # south (z 0) and north (z 22), each with a 3 m opening at x -1.5..1.5 and a lintel over it
    for nm, z in (("South", t / 2), ("North", D - t / 2)):
        side = (W / 2 - 1.5)
        ws.append(solid("Wall%s0" % nm, (-(1.5 + side / 2), H / 2, z), (side, H, t), mat))
        ws.append(solid("Wall%s1" % nm, ((1.5 + side / 2), H / 2, z), (side, H, t), mat))
        ws.append(solid("Wall%sLintel" % nm, (0, 2.85, z), (3.0, 0.7, t), mat))
    ws.append(solid("WallWest", (-W / 2 + t / 2, H / 2, D / 2), (t, H, D), mat))
    ws.append(solid("WallEast", (W / 2 - t / 2, H / 2, D / 2), (t, H, D), mat))
    return obj("Walls", children=ws)

def button(column, c, pos):
    name = "Button%d" % c
    path = "Lab/PotionMachine/Column%d/%s" % (column, name)
    return obj(name, pos, layer=7,
        comps=[box((0.3, 0.3, 0.12)),
               {"type": "Animator", "fields": {"controller": "animators/lab_button.json"}},
               {"type": "ItemMissionColor", "fields": {"missionColor": MC, "isButton": True, "idColor": c,
                                                       "idColumn": column}}],
        children=[
            obj("Cap", children=[obj("Mesh", None, (90, 0, 0), (0.24, 0.03, 0.24), [mesh("Cylinder", PM[c])])]),
            obj("Ring", (0, 0, 0.04), (90, 0, 0), (0.34, 0.01, 0.34), [mesh("Cylinder", M + "lab_select.json")], active=False),
            obj("Symbol", (0, 0, -0.04), comps=[
                text3d("", 0.17, "#101010"),
                {"type": "ColorSymbol", "fields": {"missionColor": MC, "idColor": c, "txtSymbol": path + "/Symbol"}}]),
        ])

def machine():
    P = "Lab/PotionMachine"
    cols = []
    for column, x in ((1, -1.55), (2, -0.85)):
        cols.append(obj("Column%d" % column, (x, 0, 0.36),
            children=[button(column, c, (0, 2.25 - 0.38 * c, 0)) for c in range(3)] + [
                obj("Label", (0, 2.62, 0), comps=[text3d(str(column), 0.16, "#a8e0d8")])]))
    return obj("PotionMachine", (-4.0, 0, 8.0),
        comment="The mixing machine, facing the entrance (-Z): two columns of colour buttons, the display, the reset "
                "button, the potion tube and the bottle on the desk.",
        children=[
            solid("Desk", (0, 0.5, 0), (4.0, 1.0, 1.0), M + "lab_machine.json"),
            solid("Panel", (0, 1.9, 0.45), (4.0, 1.8, 0.1), M + "lab_panel.json"),
            solid("Top", (0, 2.85, 0.3), (4.2, 0.1, 0.5), M + "lab_machine.json"),
        ] + cols + [
            obj("Screen", (0.25, 2.15, 0.39), None, (0.9, 0.62, 0.02), [mesh("Box", M + "lab_screen.json")]),
            obj("Display", (0.25, 2.15, 0.37), comps=[
                {"type": "SpriteRenderer", "fields": {"sprite": "", "size": [0.72, 0.46], "enabled": False}}]),
            obj("Reset", (0.25, 1.35, 0.36), layer=7,
                comps=[box((0.34, 0.24, 0.12)),
                       {"type": "ItemMissionColor", "fields": {"missionColor": MC, "isButtonReset": True}}],
                children=[obj("Mesh", None, None, (0.3, 0.2, 0.05), [mesh("Box", M + "lab_reset.json")]),
                          obj("Symbol", (0, 0, -0.035), comps=[text3d("↺", 0.16, "#101010")])]),
            obj("Tube", (1.35, 1.85, 0.2), children=[
                obj("Glass", None, None, (0.3, 0.62, 0.3), [mesh("Cylinder", M + "lab_glass.json")]),
                obj("Potion", (0, -0.08, 0), None, (0.32, 0.5, 0.32), [mesh("Cylinder", PM[0], enabled=False)]),
            ]),
            obj("Bottle", (1.35, 1.12, -0.2), layer=7,
                comps=[box((0.3, 0.4, 0.3)),
                       {"type": "Animator", "fields": {"controller": "animators/lab_bottle.json"}},
                       {"type": "ItemMissionColor", "fields": {"missionColor": MC, "isBinhThuoc": True}}],
                children=[
                    obj("Glass", None, None, (0.2, 0.12, 0.2), [mesh("Cylinder", M + "lab_glass.json")]),
                    obj("Potion", (0, -0.015, 0), None, (0.215, 0.1, 0.215), [mesh("Cylinder", PM[0], enabled=False)]),
                    obj("Stopper", (0, 0.2, 0), None, (0.07, 0.06, 0.07), [mesh("Cylinder", M + "lab_trim.json")]),
                    obj("Glow", (0, -0.11, 0), None, (0.24, 0.02, 0.24), [mesh("Cylinder", M + "lab_select.json")], active=False),
                    obj("Symbol", (0, 0.36, 0), comps=[
                        text3d("", 0.2),
                        {"type": "ColorSymbol", "fields": {"missionColor": MC, "txtSymbol": P + "/Bottle/Symbol"}}]),
                ]),
            obj("MachineLight", (0, 3.0, -1.0), comps=[light("#40d8c8", 1.2, 6.5)]),
        ])

MONSTERS = [(3, 7.0), (5, 11.5), (1, 16.0)]
def monster(i, want, z):
    n = "Monster%d" % i
    base = "Lab/Monsters/%s" % n
    bx = 5.8
    item = obj("Item", (bx, 1.05, 0), layer=7,
        comment="What the look ray finds over the sleeping monster (the injection).",
        comps=[box((2.1, 0.55, 0.95)),
               {"type": "ItemMissionColor", "fields": {
                   "missionColor": MC, "isMonster": True, "idColorMonster": want,
                   "aniMonster": base + "/Body", "txtTime": base + "/Time", "meshLight": base + "/Lamp/Globe",
                   "materialLightMonster": PM, "kimTiem": base + "/Body/Model/ArmL/Stuck/Syringe",
                   "yeuTinhXanh": base + "/Body", "symbolLight": base + "/Lamp/Symbol"}}])
    return obj(n, (0, 0, z), children=[
        obj("Bed", children=[
            solid("Frame", (bx, 0.35, 0), (2.3, 0.7, 1.05), M + "lab_bed.json"),
            obj("Sheet", (bx, 0.72, 0), None, (2.2, 0.04, 1.0), [mesh("Box", M + "lab_sheet.json")]),
        ]),
        use("templates/creatures/blue_monster_body.json", "Body", (bx - 0.3, 0.85, 0), (0, -90, 0)),
        item,
        obj("Chart", (bx - 1.17, 0.95, 0), (0, 90, 0), comment="The colour this monster needs, with its symbol.",
            children=[obj("Plate", None, None, (0.6, 0.4, 0.02), [mesh("Box", PM[want])]),
                      obj("Symbol", (0, 0, -0.02), comps=[
                          text3d("", 0.2, "#101010"),
                          {"type": "ColorSymbol", "fields": {"missionColor": MC, "idColor": want,
                                                             "txtSymbol": base + "/Chart/Symbol"}}])]),
        obj("Time", (bx - 0.9, 1.95, 0), (0, 90, 0), comps=[text3d("", 0.34, "#ffe0d0")]),
        obj("Lamp", (bx, 2.75, 0), children=[
            obj("Cord", (0, 0.25, 0), None, (0.02, 0.2, 0.02), [mesh("Cylinder", M + "lab_trim.json")]),
            obj("Globe", None, None, 0.34, [mesh("Sphere", PM[0])]),
            obj("Symbol", (-0.26, -0.02, 0), (0, 90, 0), comps=[
                text3d("", 0.22),
                {"type": "ColorSymbol", "fields": {"missionColor": MC, "txtSymbol": base + "/Lamp/Symbol"}}]),
        ]),
        obj("Switch", (3.9, 1.25, -0.75), (0, 90, 0), layer=7,
            comment="The light switch of this monster's lamp, white, at the bed's foot on the aisle side.",
            comps=[box((0.3, 0.4, 0.3)),
                   {"type": "ItemLightMissonColor", "fields": {"itemMissionColor": base + "/Item"}}],
            children=[obj("Plate", None, None, (0.22, 0.3, 0.05), [mesh("Box", M + "lab_switch.json")]),
                      obj("Post", (0, -0.65, 0.0), None, (0.06, 0.5, 0.06), [mesh("Cylinder", M + "lab_trim.json")]),
                      obj("Glow", (0, 0.3, -0.3), comps=[light("#ffffff", 0.5, 1.8)])]),
        obj("Danger", (bx - 1.4, 0.25, 0), comps=[light("#ff2020", 0.7, 3.2)]),
    ])

def tv(name, pos, rot, stickers=4):
    base = "Lab/%s" % name
    st = []
    for k in range(stickers):
        st.append(obj("Sticker%d" % k, (-0.27 + 0.18 * k, 0, -0.06), comps=[
            {"type": "SpriteRenderer", "fields": {"sprite": "", "size": [0.14, 0.3], "color": [0, 0, 0, 0]}}]))
    return obj(name, pos, rot, comment="A broken TV whose stickers flash in a chase.",
        comps=[{"type": "TiviFlicker", "fields": {"stickerTivi": ["%s/Screen/Sticker%d" % (base, k) for k in range(stickers)]}}],
        children=[
            solid("Case", (0, 0, 0.1), (0.9, 0.62, 0.35), M + "lab_tv.json"),
            obj("Screen", (0, 0, -0.08), children=[
                obj("Glass", None, None, (0.78, 0.5, 0.01), [mesh("Box", M + "lab_tv_screen.json")])] + st),
        ])

lab = obj("Lab",
    comment="The lab, 18 x 22 m: origin at the centre of its entrance on the floor (3 m wide at z 0), the room along +Z "
            "to its exit (3 m wide at z 22, the key-card door is the scene's). The potion machine faces the entrance "
            "on the west side, three sleeping blue monsters lie on beds along the east wall, each with its lamp, "
            "countdown, chart of the colour it needs and light switch. See docs/levels/game2-lab.md.",
    children=[
        use("templates/level/floor.json", None, (0, -0.1, D / 2), overrides=[
            {"path": "", "transform": {"scale": [W, 0.2, D]}},
            {"path": "", "component": "MeshRenderer", "fields": {"material": M + "lab_floor.json"}}]),
        use("templates/level/ceiling.json", None, (0, 3.3, D / 2), overrides=[
            {"path": "", "transform": {"scale": [W, 0.2, D]}}]),
        walls(),
        obj("MissionColor", (0, 1.5, 1.6),
            comment="The lab's entrance volume (the one-time room preview) and the mission.",
            comps=[box((3.0, 3.0, 2.0), trigger=True),
                   {"type": "MissionColor", "fields": {
                       "dataColors": [{"sprColors": SPRITES[i], "materialColor": PM[i], "symbol": POTIONS[i][2]}
                                      for i in range(6)],
                       "spriteColor": "Lab/PotionMachine/Display",
                       "meshBinhThuoc": "Lab/PotionMachine/Bottle/Potion",
                       "meshVoiThuoc": "Lab/PotionMachine/Tube/Potion",
                       "aniBinhThuoc": "Lab/PotionMachine/Bottle",
                       "aniButtonSelect1": ["Lab/PotionMachine/Column1/Button%d" % c for c in range(3)],
                       "aniButtonSelect2": ["Lab/PotionMachine/Column2/Button%d" % c for c in range(3)],
                       "timeSelectLight": 8,
                       "allFinishMission": len(MONSTERS),
                       "camTut": "Lab/CameraPreview",
                       "cameraFinishMission": "Lab/CameraFinishMission",
                       "lightHanhLang": ["Lab/ExitLights/Lamp0", "Lab/ExitLights/Lamp1"],
                       "lightHanhLangNhay": "Lab/ExitLights/Flicker",
                       "keyCard": "Lab/KeyCardTable/KeyCard",
                       "aniMonster": ["Lab/Monsters/Monster%d/Body" % i for i in range(len(MONSTERS))],
                       "itemMissionColorIsMonster": ["Lab/Monsters/Monster%d/Item" % i for i in range(len(MONSTERS))],
                       "symbolBinhThuoc": "Lab/PotionMachine/Bottle/Symbol",
                       "posRevive": "Lab/RevivePoint"}}]),
        use("templates/level/revive_point.json", "RevivePoint", (-6.5, 0, 2.2)),
        machine(),
        obj("Monsters", children=[monster(i, want, z) for i, (want, z) in enumerate(MONSTERS)]),
        obj("KeyCardTable", (2.6, 0, 3.2), children=[
            use("templates/level/table.json", "Table", (0, 0, 0), (0, 90, 0)),
            obj("KeyCard", (0, 0.83, 0), (0, 20, 0), (0.16, 0.01, 0.1), layer=7, active=False,
                comps=[mesh("Box", M + "lab_card.json"), box((1.4, 6, 1.4)),
                       {"type": "ItemMissionColor", "fields": {"missionColor": MC, "isKeyCard": True}}]),
        ]),
        obj("DoctorSpot", (2.6, 0, 4.6), (0, 180, 0),
            comment="Where the doctor can stand for the closing scene (his walk-off's last waypoint)."),
        obj("CameraPreview", (0, 2.9, 0.7), (18, 10, 0), active=False,
            comment="The one-time room preview: the whole lab from over the entrance.",
            comps=[{"type": "Camera", "fields": {"fieldOfView": 70, "priority": 10}}]),
        obj("CameraFinishMission", (-0.6, 1.8, 8.6), (8, 160, 0), active=False,
            comment="The closing scene: the doctor at DoctorSpot and the key-card table from inside the lab.",
            comps=[{"type": "Camera", "fields": {"fieldOfView": 55, "priority": 10}}]),
        obj("ExitLights", comment="The corridor lights the mission's end switches on; the flickering one goes off.",
            children=[
                use("templates/level/lamp.json", "Lamp0", (0, 3.15, 19.5), active=False),
                use("templates/level/lamp.json", "Lamp1", (0, 3.15, 21.3), active=False),
                obj("Flicker", (0, 3.1, 20.4), comps=[{"type": "Animator", "fields": {"controller": "animators/lab_flicker.json"}}],
                    children=[obj("Bulb", comps=[light("#c8e0ff", 0.8, 5)], children=[
                        obj("Fitting", None, None, (0.5, 0.05, 0.2), [mesh("Box", M + "lab_switch.json")])])]),
            ]),
        use("templates/level/exit_sign.json", "ExitSign", (0, 2.75, 21.75)),
        use("templates/level/wall_lamp.json", "EntranceLamp", (-1.9, 2.3, 0.3)),
        use("templates/level/lamp.json", "CeilingLampWest", (-4.0, 3.15, 5.5), overrides=[
            {"path": "Bulb", "component": "Light", "fields": {"color": "#b8e0e0", "intensity": 0.7, "range": 7}}]),
        use("templates/level/lamp.json", "CeilingLampEast", (4.2, 3.15, 9.2), overrides=[
            {"path": "Bulb", "component": "Light", "fields": {"color": "#b8d0e0", "intensity": 0.8, "range": 7}}]),
        use("templates/level/lamp.json", "CeilingLampEast2", (4.2, 3.15, 15.0), overrides=[
            {"path": "Bulb", "component": "Light", "fields": {"color": "#b8d0e0", "intensity": 0.7, "range": 7}}]),
        tv("TvWest", (-8.55, 1.9, 12.5), (0, -90, 0)),
        tv("TvNorth", (-5.0, 2.1, 21.55), (0, 0, 0)),
        obj("LightDensity", comps=[{"type": "ClusteredLighting"}],
            comment="Developer view of the scene's light density; switch isShowOverlay in the inspector."),
    ])

write("templates/game2/lab.json", lab)
write("templates/game2/lab_hand_syringe.json", obj("KimTiemColor", (0.32, -0.3, 0.7), (70, 0, 0), active=False,
    comment="The potion syringe in the player's hand, for under the player's camera; the lab's MissionColor.kimTiemColor "
            "is its Syringe. Inactive until a potion is taken.",
    children=[obj("Syringe", None, None, (0.05, 0.14, 0.05), [mesh("Cylinder", PM[0])]),
              obj("Needle", (0, -0.2, 0), None, (0.012, 0.07, 0.012), [mesh("Cylinder", M + "lab_syringe.json")]),
              obj("Plunger", (0, 0.18, 0), None, (0.035, 0.05, 0.035), [mesh("Cylinder", M + "lab_trim.json")])]))
print("ok")
