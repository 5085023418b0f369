// Resource locations and the resource manager.
//
// The manager knows where resources live without loading them: a location
// records a resource's name, its file and the position of its record, loads
// the resource on first use with the record reader of its type and counts
// its users; the last release deletes it. Locations are kept in one list per
// type id 0 .. 255; a type of 256 or more has no list and behaves like a type
// without locations. Nothing removes a single location.
//
// Not thread safe: one caller at a time.
#pragma once

#include "base/ptrarray.h"
#include "resources/resource.h"

#include <cstdint>

class VELTO_RESOURCES_API V_ResourceLocation : public V_NamedObj {
public:
  // reserved is kept and not used (every caller gives 0).
  V_ResourceLocation(const V_Name& file, int32_t offset, const V_Name& name, int reserved);
  // Deletes the resource when it is still loaded: the location owns it.
  ~V_ResourceLocation() override;
  V_ResourceLocation(const V_ResourceLocation&) = delete;
  V_ResourceLocation& operator=(const V_ResourceLocation&) = delete;

  // Counts one more user and gives the resource, loading it when it is not
  // loaded. Null when the file cannot be opened or the reader gives nothing;
  // the count stays raised then, and the next call tries again.
  V_Resource* GetResource(unsigned short type);
  // One user less; the last one deletes the loaded resource.
  void ReleaseResource();

  const V_Name& GetFile() const { return file; }
  int32_t GetOffset() const { return offset; }
  uint32_t GetCount() const { return count; }
  V_Resource* GetLoaded() const { return resource; }  // null while unloaded

private:
  V_Name file;
  int32_t offset;  // of the record in the file; 0 for a file that is one resource
  [[maybe_unused]] int reserved;  // kept for the callers that give it
  V_Resource* resource;  // owned
  uint32_t count;        // users of the loaded resource
};

class VELTO_RESOURCES_API V_ResourceLocationList : public NamedPtrArray<V_ResourceLocation> {
public:
  V_ResourceLocationList() : NamedPtrArray<V_ResourceLocation>(16, 1) {}
  ~V_ResourceLocationList() override;

  // The named location's GetResource (type); null when none has the name.
  V_Resource* GetResource(const V_Name& name, unsigned short type);
  int IndexOf(const V_Name& name) const { return IndexByName(name); }
  // Releases r at the first location that holds it; 1 when one did.
  unsigned int FreeResource(V_Resource* r);
};

class VELTO_RESOURCES_API V_ResourceManager {
public:
  static constexpr unsigned int kTypes = 256;

  V_ResourceManager();
  ~V_ResourceManager();  // deletes every list with its locations
  V_ResourceManager(const V_ResourceManager&) = delete;
  V_ResourceManager& operator=(const V_ResourceManager&) = delete;

  // A file that is one resource of type 1 and begins with its name; the name
  // goes to nameOut when given. 1 when a location was added; 0 when the file
  // cannot be opened or the same file and name are already located.
  unsigned int LocateResourceIn(const V_Name& file, V_Name* nameOut);
  // Every record of a resource pack, by name, without loading any. 1 when at
  // least one location was added. A name already located in the record's
  // type is reported and left out; a damaged pack is reported and the
  // records before the damage stay located.
  unsigned int LocateResourcesIn(const V_Name& file);
  // One image for the renderer device, located under `name` (the file name
  // when name is null) in the list of `type`:
  //   2  the first record of that name in the texture pack `file`;
  //   3  the BMP file `file`, which loads as a true-colour bitmap resource;
  //   4  the font image `file` (a BMP file), loaded the same way.
  // Nothing is loaded until GetResource (type, name) asks for it; every
  // resource loaded is a V_BitmapResource. 1 when a location was added; 0
  // with a message when the file cannot be opened or is not of the type,
  // when the pack has no such record, when the name is already located in
  // that type (a warning) or for any other type.
  unsigned int LocateResourceIn(const V_Name& file, const V_Name* name, int type);

  V_Resource* GetResource(unsigned short type, const V_Name& name);
  int GetResourceIndex(unsigned short type, const V_Name& name) const;
  V_Resource* GetResourceByIndex(unsigned short type, unsigned int index);
  // Releases r where it is located: in the list of its own type, or else in
  // the list it was located in (a bitmap located as type 3 or 4 is a type-2
  // resource). A resource that no location holds is left alone.
  void FreeResource(V_Resource* r);
  unsigned int GetResourceCount(unsigned short type) const;
  // The location at an index of a type's list, to inspect; null when none.
  const V_ResourceLocation* GetLocation(unsigned short type, unsigned int index) const {
    const V_ResourceLocationList* list = List(type);
    return list && index < list->nelements ? (*list)[index] : nullptr;
  }

private:
  V_ResourceLocationList* List(unsigned short type) const {
    return type < kTypes ? lists[type] : nullptr;
  }
  V_ResourceLocationList& MakeList(unsigned short type);  // type below 256
  // Adds a location of the pack record, unless the name is located in that
  // type already (then the warning names `caller`); 1 when added.
  unsigned int AddUnlessLocated(unsigned short type, const V_Name& file, int32_t offset,
                                const V_Name& name, const char* caller);
  unsigned int LocatePackRecord(const V_Name& file, const V_Name& name);
  unsigned int LocateImageFile(const V_Name& file, const V_Name& name, unsigned short type);

  V_ResourceLocationList* lists[kTypes];
};

// The one manager of the program (or of the library that carries it).
VELTO_RESOURCES_API extern V_ResourceManager V_resource_manager;
