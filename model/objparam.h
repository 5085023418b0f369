// The per-object parameter table: physical parameters of the engine's
// objects, kept in a text file outside the model files. The VOD reader looks
// a model's name up in V_obj_param_table for the mass of its first part; the
// host fills the table with ReadCSV before it reads models.
#pragma once

#include "base/name.h"
#include "base/ptrarray.h"

class V_ObjParam : public V_NamedObj {
public:
  V_ObjParam() = default;
  V_ObjParam(const V_Name& name, float mass, const V_Name& text)
      : V_NamedObj(name), Mass(mass), Text(text) {}
  ~V_ObjParam() override;

  float Mass = 0.0f;
  V_Name Text;
};

class V_ObjParamTable : public NamedPtrArray<V_ObjParam> {
public:
  V_ObjParamTable() : NamedPtrArray<V_ObjParam>(16, 1) {}
};

// Built empty when the library loads; owns its records.
extern V_ObjParamTable V_obj_param_table;

// The longest word a table field may hold.
constexpr unsigned int kV_ObjParamWordMax = 255;

// Reads the table file fileName: records of five fields separated by white
// space (a word, the object's name, its mass as a decimal number, an integer,
// a text word; fields 1 and 4 are dropped), appending one V_ObjParam per
// record to params. Reading stops at the end of the file or at the first
// field that does not match; the records before it stay. Numbers are read
// the same way whatever the host's locale. Returns the number of records
// appended; 0, with a message on mout, when the file cannot be opened.
unsigned int ReadCSV(const char* fileName, NamedPtrArray<V_ObjParam>* params);
