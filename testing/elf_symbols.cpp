/*
 * Reads an ELF64 file whole into memory and lists the symbols of one of its symbol tables.
 * ReadSections loads the bytes into an Image, checks the ELF identity, the 64-bit class and the
 * section-header entry size, and copies the section headers out. Each reader then picks its table
 * by section type and resolves names through the string table that the table's sh_link names.
 * ReadExportedSymbols also maps each dynamic symbol's entry in the version-symbol table to a name
 * taken from the version definitions. All reads go through Image::Get or Image::Text, so an offset
 * past the end gives false or "" instead of a read outside the buffer.
 */
#include "testing/elf_symbols.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace velto::testing {

namespace {

// Bounds-checked views of the file's bytes.
class Image {
public:
  explicit Image(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

  template <typename T>
  bool Get(uint64_t offset, T& out) const {
    // Written as two comparisons so that offset + sizeof(T) is never computed and cannot wrap. For
    // example, with 100 bytes, offset 96 and an 8-byte T: 100 - 96 = 4 < 8, so it returns false.
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
    // memcpy rather than a cast, because a file offset need not be aligned for T.
    std::memcpy(&out, bytes_.data() + offset, sizeof(T));
    return true;
  }

  // The NUL-terminated text at offset, "" when it runs past the file.
  std::string Text(uint64_t offset) const {
    if (offset >= bytes_.size()) return {};
    const char* start = bytes_.data() + offset;
    // The search is limited to the bytes left, so a name with no terminator stops at the end of
    // the file and gives "".
    const void* end = std::memchr(start, '\0', bytes_.size() - offset);
    return end ? std::string(start, static_cast<const char*>(end)) : std::string();
  }

private:
  std::vector<char> bytes_;
};

// Version indices of the file's own version definitions, by index.
std::map<uint16_t, std::string> VersionNames(const Image& elf, const Elf64_Shdr& verdef,
                                             const Elf64_Shdr& strings) {
  std::map<uint16_t, std::string> names;
  // Definitions are chained: vd_next is relative to the current entry, vd_aux points to the
  // entry's first auxiliary record relative to it, and sh_info bounds the count.
  uint64_t at = verdef.sh_offset;
  for (uint64_t i = 0; i < verdef.sh_info; ++i) {
    Elf64_Verdef def;
    Elf64_Verdaux aux;
    // A truncated entry ends the walk, and the names gathered so far are kept.
    if (!elf.Get(at, def) || !elf.Get(at + def.vd_aux, aux)) break;
    names[def.vd_ndx] = elf.Text(strings.sh_offset + aux.vda_name);
    if (def.vd_next == 0) break;
    at += def.vd_next;
  }
  return names;
}

// The file's bytes and its section headers; false when it is not an ELF64
// file that can be read.
bool ReadSections(const std::string& path, std::unique_ptr<Image>& elf,
                  std::vector<Elf64_Shdr>& sections) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Reads raw bytes through istreambuf_iterator, so no text translation alters the image.
  elf = std::make_unique<Image>(std::vector<char>(std::istreambuf_iterator<char>(file), {}));
  Elf64_Ehdr header;
  // e_shentsize must equal sizeof(Elf64_Shdr), because the headers are read at offsets that step
  // by that size.
  if (!elf->Get(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
    return false;
  }
  sections.resize(header.e_shnum);
  for (uint16_t i = 0; i < header.e_shnum; ++i) {
    // uint64_t{i} widens the index before the multiply, so e_shoff plus a large product cannot
    // wrap in 16 or 32 bits.
    if (!elf->Get(header.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr), sections[i])) return false;
  }
  return true;
}

}  // namespace

bool ReadExportedSymbols(const std::string& path, std::vector<ExportedSymbol>& out) {
  // Cleared first, so a failure in ReadSections or in the table lookup returns with out empty.
  out.clear();
  std::unique_ptr<Image> image;
  std::vector<Elf64_Shdr> sections;
  if (!ReadSections(path, image, sections)) return false;
  const Image& elf = *image;
  const Elf64_Shdr* dynsym = nullptr;
  const Elf64_Shdr* versym = nullptr;
  const Elf64_Shdr* verdef = nullptr;
  // When several sections share a type, the last one found is used.
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_DYNSYM) dynsym = &s;
    if (s.sh_type == SHT_GNU_versym) versym = &s;
    if (s.sh_type == SHT_GNU_verdef) verdef = &s;
  }
  // The dynamic table's sh_link must name an existing section, which holds its names; otherwise
  // the result is false.
  if (!dynsym || dynsym->sh_link >= sections.size()) return false;
  const Elf64_Shdr& names = sections[dynsym->sh_link];
  std::map<uint16_t, std::string> versions;
  if (verdef && verdef->sh_link < sections.size()) {
    versions = VersionNames(elf, *verdef, sections[verdef->sh_link]);
  }

  // A trailing partial entry is not counted. Entry 0, the null symbol, is undefined and the filter
  // below drops it.
  const uint64_t count = dynsym->sh_size / sizeof(Elf64_Sym);
  for (uint64_t i = 0; i < count; ++i) {
    Elf64_Sym sym;
    if (!elf.Get(dynsym->sh_offset + i * sizeof(Elf64_Sym), sym)) return false;
    const unsigned bind = ELF64_ST_BIND(sym.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(sym.st_other);
    // Keeps only defined global or weak symbols that another object can bind to.
    if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
        (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) {
      continue;
    }
    ExportedSymbol entry{elf.Text(names.sh_offset + sym.st_name), {}};
    Elf64_Half index = 0;
    // The version table holds one 16-bit entry per dynamic symbol, in the same order, so index i
    // selects this symbol's entry.
    if (versym && elf.Get(versym->sh_offset + i * sizeof(Elf64_Half), index)) {
      // Bit 15 marks a hidden version, so 0x8002 gives index 2. An index with no entry in versions
      // leaves version as "".
      const auto found = versions.find(static_cast<uint16_t>(index & 0x7fff));
      if (found != versions.end()) entry.version = found->second;
    }
    out.push_back(std::move(entry));
  }
  return true;
}

bool ReadDefinedSymbols(const std::string& path, std::vector<DefinedSymbol>& out) {
  out.clear();
  std::unique_ptr<Image> image;
  std::vector<Elf64_Shdr> sections;
  if (!ReadSections(path, image, sections)) return false;
  const Elf64_Shdr* symtab = nullptr;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_SYMTAB) symtab = &s;
  }
  // Only SHT_SYMTAB is accepted, so a stripped file with just .dynsym gives false.
  if (!symtab || symtab->sh_link >= sections.size()) return false;
  const Elf64_Shdr& names = sections[symtab->sh_link];
  const uint64_t count = symtab->sh_size / sizeof(Elf64_Sym);
  for (uint64_t i = 0; i < count; ++i) {
    Elf64_Sym sym;
    // A truncated table clears what was gathered, so false always comes with an empty out.
    if (!image->Get(symtab->sh_offset + i * sizeof(Elf64_Sym), sym)) {
      out.clear();
      return false;
    }
    const unsigned type = ELF64_ST_TYPE(sym.st_info);
    // Drops undefined and unnamed entries and any type other than data object or function, such as
    // section and file symbols.
    if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0 ||
        (type != STT_OBJECT && type != STT_FUNC)) {
      continue;
    }
    out.push_back({image->Text(names.sh_offset + sym.st_name), sym.st_value});
  }
  return true;
}

// __cxa_demangle allocates the text with malloc, so the unique_ptr frees it with std::free. A
// nonzero status, as for a plain C name like "main", returns the name unchanged.
std::string Demangle(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : name;
}

}  // namespace velto::testing
