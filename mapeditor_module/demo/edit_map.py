"""Builds a small map in the editor and edits it: a hall with two rooms to
the north, heights and textures, a group, an atmosphere, and the removal of
one room. Run inside the editor (carto_host); it checks what it did."""
import Cartox


def add_room(corners):
    """Closes a new sector through the corners and returns it."""
    for x, y in corners:
        Cartox.AddVertex(x, y)
    Cartox.CloseSector()
    return Cartox.Sector(Cartox.NumSectors() - 1)


Cartox.SetRootName("Sala")
hall = add_room([(0, 0), (8, 0), (8, 4), (0, 4)])
north = add_room([(0, 4), (4, 4), (4, 8), (0, 8)])
store = add_room([(4, 4), (8, 4), (8, 8)])
print("rooms:", ", ".join(room.Name for room in (hall, north, store)))

# The hall is a step down, with a high roof and larger wall textures.
hall.Floor.Height = -0.5
hall.Roof.Height = 6.0
for edge in hall.Edge:
    edge.Texture.Zoom = 2.0
hall.Edge[2].IncFloor = 1
hall.Floor.Texture.Angle = 45
assert [edge.Texture.Zoom for edge in hall.Edge] == [2.0] * 4
assert hall.Floor.Height == -0.5 and hall.Roof.Height == 6.0

# The two rooms form group 2.
for room in (north, store):
    room.AddToGroup(2)
print("group 2:", ", ".join(room.Name for room in (hall, north, store) if room.IsInGroup(2)))
assert [room.IsInGroup(2) for room in (hall, north, store)] == [0, 4, 4]

# A fog for every sector.
Cartox.AddAtmosphere("Niebla", "\x10", "\x10", "\x20", 0.3)
assert Cartox.SubstituteAtmosphere("Default", "Niebla") == 3

# The store room goes; its object turns invalid.
Cartox.SelectAllSectors(0)
store.Select()
print("removed:", Cartox.PurgeSector())
print("store:", store.Name, store.IsValid())
assert store.Name == "Invalid Sector." and not store.IsValid()
assert Cartox.NumSectors() == 2

Cartox.CenterMapView(4, 4)
Cartox.SetZoomMapView(2)
Cartox.UpdateViews()
print(hall, "floor", hall.Floor.Height, "roof", hall.Roof.Height, "in", hall.Atmosphere)
