/*
 * Keeps, for each type id, a list of located resources (file, offset of the record, name) and
 * loads each one only when first asked for, through ReadResource and the reader registered for its
 * type. A location counts its requests and frees its resource when releases bring that count back
 * to zero. LocateResourcesIn adds every whole bitmap record of a pack, and the typed
 * LocateResourceIn adds one named pack record or one BMP file. The one-argument LocateResourceIn
 * reads a name from the start of a file and adds it under type 1. A name already located under the
 * same type is skipped with a warning.
 */
#include "resources/resourcemanager.h"

#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "resources/resourcefile.h"
#include "resources/resourcefile_internal.h"

namespace {

constexpr int kBinary = 0x8000;

// Walks the records of an open pack and hands the head of each whole bitmap
// record to visit, which gives false to end the walk; the stream then stands
// at the record's body. The stored count is not trusted: a pack that ends
// early, a record cut short and a record that cannot be read past end the
// walk with a message naming `caller`.
template <class Visit>
void WalkPack(V_IDataFile& f, const char* caller, Visit visit) {
  // The count takes 4 bytes; checking first reports a too-short file instead of reading past its
  // end.
  if (f.BytesLeft() < 4) {
    mout << caller << " -> ERROR: damaged pack " << f.GetFileName()
         << ": the record count is cut short.\n";
    return;
  }
  uint32_t count = 0;
  f >> count;
  // The stored count is not trusted: if it claims more records than the file holds, the first
  // missing one ends the walk as kMissing with a message.
  for (uint32_t i = 0; i < count; ++i) {
    V_RecordHead head;
    const V_RecordFault fault = ReadRecordHead(f, head);
    if (fault != V_RecordFault::kNone) {
      mout << caller << " -> ERROR: damaged pack " << f.GetFileName()
           << vararg(": record %u of %u ", i + 1, count) << DescribeFault(fault, head);
      return;
    }
    // When visit gives false the walk returns before the seek, so the stream still stands at that
    // record's body.
    if (!visit(head)) return;
    // ReadRecordHead left the stream at the body and checked size against the bytes left, so this
    // lands on the next head or the file's end; a body at byte 40 with size 300 puts the next head
    // at 340.
    f.Seek(f.Tell() + static_cast<int32_t>(head.size), 0);  // the body lies in the file
  }
}

// False, after the message, when the file cannot be opened.
bool OpenReporting(V_IDataFile& f, const V_Name& file) {
  if (f.OK()) return true;
  mout << "ERROR opening file " << file << "\n";
  return false;
}

}  // namespace

// --- V_ResourceLocation -----------------------------------------------------------

V_ResourceLocation::V_ResourceLocation(const V_Name& fileName, int32_t recordOffset,
                                       const V_Name& name, int reservedValue)
    : V_NamedObj(name), file(fileName), offset(recordOffset), reserved(reservedValue),
      resource(nullptr), count(0) {}

// The resource is deleted here whatever the request count, so pointers handed out by GetResource
// must not outlive the location.
V_ResourceLocation::~V_ResourceLocation() { delete resource; }

// Every call raises the count, and a loaded resource is returned as it is; only the first
// successful read creates it.
V_Resource* V_ResourceLocation::GetResource(unsigned short type) {
  ++count;
  if (!resource) {
    V_IDataFile f(file, kBinary);
    if (!f.OK()) {
      mout << "V_ResourceLocation::GetResource -> ERROR: No se ha podido abrir archivo:\n"
           << "  " << file << "\n";
      return nullptr;
    }
    f.Seek(offset, 0);
    // The type chooses the reader and the location's name goes with it (a pack record carries its
    // own name). A null result leaves resource unset, so the next call tries to read again.
    resource = ReadResource(f, type, Id());
  }
  return resource;
}

void V_ResourceLocation::ReleaseResource() {
  // A release with no request outstanding does nothing, so the count never wraps below zero.
  if (count == 0) return;
  // Only the last release frees the resource; a later GetResource reads it again from the file.
  if (--count == 0 && resource) {
    delete resource;
    resource = nullptr;
  }
}

// --- V_ResourceLocationList -------------------------------------------------------

V_ResourceLocationList::~V_ResourceLocationList() = default;

V_Resource* V_ResourceLocationList::GetResource(const V_Name& name, unsigned short type) {
  V_ResourceLocation* location = FindByName(name);
  return location ? location->GetResource(type) : nullptr;
}

unsigned int V_ResourceLocationList::FreeResource(V_Resource* r) {
  for (uint32_t i = 0; i < nelements; ++i) {
    // Matched by pointer identity, so only the list whose location loaded r can release it.
    if (elements[i]->GetLoaded() == r) {
      elements[i]->ReleaseResource();
      return 1;
    }
  }
  return 0;
}

// --- V_ResourceManager: look-up -----------------------------------------------------

V_ResourceManager V_resource_manager;

V_ResourceManager::V_ResourceManager() : lists() {}

V_ResourceManager::~V_ResourceManager() {
  for (V_ResourceLocationList* list : lists) delete list;
}

V_ResourceLocationList& V_ResourceManager::MakeList(unsigned short type) {
  if (!lists[type]) lists[type] = new V_ResourceLocationList;
  return *lists[type];
}

V_Resource* V_ResourceManager::GetResource(unsigned short type, const V_Name& name) {
  V_ResourceLocationList* list = List(type);
  return list ? list->GetResource(name, type) : nullptr;
}

int V_ResourceManager::GetResourceIndex(unsigned short type, const V_Name& name) const {
  const V_ResourceLocationList* list = List(type);
  return list ? list->IndexOf(name) : -1;
}

V_Resource* V_ResourceManager::GetResourceByIndex(unsigned short type, unsigned int index) {
  V_ResourceLocationList* list = List(type);
  // Indexes at or past nelements give null instead of reaching past the list.
  if (!list || index >= list->nelements) return nullptr;
  return (*list)[index]->GetResource(type);
}

void V_ResourceManager::FreeResource(V_Resource* r) {
  if (!r) {
    mout << "V_ResourceManager::FreeResource() -> Warning, trying to free null resource.\n";
    return;
  }
  const unsigned short own = r->GetType();
  // The resource's own type is tried first. The other lists are then searched because a BMP
  // located as type 3 or 4 loads as a bitmap resource whose GetType is 2.
  if (V_ResourceLocationList* list = List(own); list && list->FreeResource(r)) return;
  for (unsigned int type = 0; type < kTypes; ++type) {
    if (type != own && lists[type] && lists[type]->FreeResource(r)) return;
  }
}

unsigned int V_ResourceManager::GetResourceCount(unsigned short type) const {
  const V_ResourceLocationList* list = List(type);
  return list ? list->nelements : 0;
}

// --- V_ResourceManager: locating ----------------------------------------------------

unsigned int V_ResourceManager::AddUnlessLocated(unsigned short type, const V_Name& file,
                                                 int32_t offset, const V_Name& name,
                                                 const char* caller) {
  V_ResourceLocationList& list = MakeList(type);
  // Duplicates are judged by name within the type alone, so the same name from another file is
  // omitted too.
  if (list.IndexOf(name) >= 0) {
    mout << "Warning: V_ResourceManager::" << caller << " -> Duplicate resource, omitted. \n";
    return 0;
  }
  list.Add(new V_ResourceLocation(file, offset, name, 0));
  return 1;
}

unsigned int V_ResourceManager::LocateResourceIn(const V_Name& file, V_Name* nameOut) {
  mout << "Opening resource " << file << "\n";
  V_IDataFile f(file, kBinary);
  if (!f.OK()) {
    mout << "Error abriendo archivo:" << file << "\n";
    return 0;
  }
  V_Name name;
  f >> name;
  if (nameOut) *nameOut = name;
  mout << "  " << name << "\n";
  // Unlike AddUnlessLocated, a duplicate here needs both the same file and the same name.
  V_ResourceLocationList& list = MakeList(1);
  for (uint32_t i = 0; i < list.nelements; ++i) {
    if (list[i]->GetFile() == file && list[i]->Id() == name) {
      mout << "Warning: V_ResourceManager::LocateResourceIn() -> Duplicate resource, omitted. \n";
      return 0;
    }
  }
  list.Add(new V_ResourceLocation(file, 0, name, 0));
  return 1;
}

unsigned int V_ResourceManager::LocateResourcesIn(const V_Name& file) {
  mout << "Opening resource " << file << "\n";
  V_IDataFile f(file, kBinary);
  if (!OpenReporting(f, file)) return 0;
  unsigned int added = 0;
  WalkPack(f, "V_ResourceManager::LocateResourcesIn()", [&](const V_RecordHead& head) {
    // The bitwise OR makes the result 1 if any record was added, not a count of them.
    added |= AddUnlessLocated(head.type, file, head.position, head.name, "LocateResourcesIn()");
    return true;
  });
  return added;
}

unsigned int V_ResourceManager::LocateResourceIn(const V_Name& file, const V_Name* name, int type) {
  // Without a name, the file name is the resource name.
  const V_Name& resourceName = name ? *name : file;
  switch (type) {
    case V_BitmapResource::kType: return LocatePackRecord(file, resourceName);
    case 3:
    case 4: return LocateImageFile(file, resourceName, static_cast<unsigned short>(type));
    default:
      mout << vararg("V_ResourceManager::LocateResourceIn() -> ERROR: cannot locate resources "
                     "of type %d.\n",
                     type);
      return 0;
  }
}

unsigned int V_ResourceManager::LocatePackRecord(const V_Name& file, const V_Name& name) {
  mout << "Opening resource " << file << "\n";
  V_IDataFile f(file, kBinary);
  if (!OpenReporting(f, file)) return 0;
  int32_t position = -1;
  WalkPack(f, "V_ResourceManager::LocateResourceIn()", [&](const V_RecordHead& head) {
    // The first record with that name wins; records after it are not looked at.
    if (head.name != name) return true;
    position = head.position;
    return false;
  });
  if (position < 0) {
    mout << "V_ResourceManager::LocateResourceIn() -> ERROR: no resource " << name << " in "
         << file << "\n";
    return 0;
  }
  // The head's position, not the body's, is stored, because ReadBitmapRecord starts by reading the
  // head.
  return AddUnlessLocated(V_BitmapResource::kType, file, position, name, "LocateResourceIn()");
}

unsigned int V_ResourceManager::LocateImageFile(const V_Name& file, const V_Name& name,
                                                unsigned short type) {
  mout << "Opening resource " << file << "\n";
  V_IDataFile f(file, kBinary);
  if (!OpenReporting(f, file)) return 0;
  // Zeroed first so the comparison never uses indeterminate bytes.
  char magic[2] = {0, 0};
  f.Read(magic, 2);
  if (magic[0] != 'B' || magic[1] != 'M') {
    mout << "V_ResourceManager::LocateResourceIn() -> ERROR: " << file << " is not a BMP file.\n";
    return 0;
  }
  // Offset 0 because ReadBitmapFile decodes from the file's start; the type 3 or 4 picks that
  // reader at load time.
  return AddUnlessLocated(type, file, 0, name, "LocateResourceIn()");
}
