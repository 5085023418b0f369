// The resource pack file (".mmp" for texture packs).
//
//   uint32 record count, then the records one after the other:
//     uint16 type, uint32 checksum, uint32 size,
//     and for bitmap records (type 2) only: the name (uint32 length n, n
//     characters) and `size` bytes of the bitmap's stream form.
// A record of any other type is the 10-byte head alone. Numbers are
// little-endian; nothing is aligned or padded.
//
// Reading a record is up to the program: each resource type has at most one
// record reader, registered with SetResourceReader (the texture tool registers
// ReadBitmapRecord for type 2; the export plug-in registers none; the later
// base library registers the bitmap readers for types 2, 3 and 4).
#pragma once

#include "resources/resource.h"

class V_IDataFile;
class V_ODataFile;

// Reads the resource standing at the read position, or gives null (with a
// line to `mout` when the data is damaged). `name` is the name the resource
// was located under; a pack record carries its own and ignores it.
using V_ResourceReader = V_Resource* (*)(V_IDataFile& file, const V_Name& name);

// Installs the reader of a type (null removes it) and returns the previous
// one. Types of 256 or more have no reader: the call does nothing then.
VELTO_RESOURCES_API V_ResourceReader SetResourceReader(unsigned short type,
                                                       V_ResourceReader reader);
VELTO_RESOURCES_API V_ResourceReader GetResourceReader(unsigned short type);

// Writes the record of r: type, checksum and size, then for a bitmap
// resource its name and bitmap.
VELTO_RESOURCES_API void WriteResource(V_ODataFile& file, V_Resource& r);

// The record at the read position, read by the type's reader; the caller
// owns the result. A type without a reader reads nothing and gives null.
// A pack reader stops at the first null: the record is missing or damaged.
VELTO_RESOURCES_API V_Resource* ReadResource(V_IDataFile& file, unsigned short type,
                                             const V_Name& name = V_Name());

// The bitmap record of a pack: head, name and bitmap. Gives null, with a
// message, for a record that is not whole in the file, whose type is not 2
// or whose size is not the bytes its bitmap takes.
VELTO_RESOURCES_API V_Resource* ReadBitmapRecord(V_IDataFile& file, const V_Name& name);
// A BMP file (a source image or a font image) from the read position, as a
// true-colour bitmap resource of that name; null, with a message, when no
// image can be decoded.
VELTO_RESOURCES_API V_Resource* ReadBitmapFile(V_IDataFile& file, const V_Name& name);
