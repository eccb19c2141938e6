// The project's own test host: the host operations over plain arrays, and a loader that
// opens a built plug-in by file and calls its mexFunction the way a host would.
//
// Every call is watched: an error ends the call and comes back as its message; warnings are
// recorded in order; scratch still held after a normal return, arrays made but not returned,
// a written input, a filled slot past those the call may fill, or a read of a non-double or
// sparse array's data are reported as faults. Array data is allocated at its exact size so
// that the sanitizers see any read past it.
#ifndef NUMPLUG_TESTHOST_H
#define NUMPLUG_TESTHOST_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct mxArray_tag;

namespace th {

enum class Class {
  Double,
  Single,
  Char,
  Logical,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Cell,
  Struct,
  Function
};

// An owned host array.
class Array {
 public:
  Array();
  explicit Array(mxArray_tag* raw);  // takes ownership
  Array(Array&&) noexcept;
  Array& operator=(Array&&) noexcept;
  ~Array();

  // A real double array of the given dimensions with column-major data (zeros when the
  // data is left out).
  static Array real(std::vector<std::size_t> dims, std::vector<double> re = {});
  // An m-by-n real double matrix; data given column by column.
  static Array matrix(std::size_t m, std::size_t n, std::vector<double> re = {});
  static Array scalar(double v);
  // A row vector.
  static Array row(std::vector<double> re);
  static Array complex(std::vector<std::size_t> dims, std::vector<double> re, std::vector<double> im);
  // An array of another class, all zero bytes.
  static Array of(Class c, std::vector<std::size_t> dims);
  // The same array flagged as sparse storage.
  Array sparse() &&;

  mxArray_tag* get() const { return raw_; }
  bool valid() const { return raw_ != nullptr; }
  Class cls() const;
  const std::vector<std::size_t>& dims() const;
  std::size_t numel() const;
  bool isComplex() const;
  std::vector<double> re() const;
  std::vector<double> im() const;
  double at(std::size_t k) const;
  Array clone() const;

 private:
  mxArray_tag* raw_;
};

struct CallResult {
  bool ok = false;          // the call returned normally
  std::string error;        // the message of the error that ended it
  bool errorViaMx = false;  // the error came through mxErrMsgTxt
  std::vector<std::string> warnings;
  std::vector<Array> out;           // the filled slots, in order (max(nlhs, 1) of them)
  std::vector<std::string> faults;  // contract violations; empty for a clean call
};

class Plugin {
 public:
  // Opens plug-in `name` from the directory the build compiled in (NUMPLUG_PLUGIN_DIR),
  // or from an explicit file path when name contains a '/' (or a backslash on Windows).
  explicit Plugin(const std::string& name);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  CallResult call(int nlhs, const std::vector<const Array*>& in) const;
  CallResult call(int nlhs, std::initializer_list<const Array*> in) const {
    return call(nlhs, std::vector<const Array*>(in));
  }
  CallResult call(int nlhs, const std::vector<Array>& in) const {
    std::vector<const Array*> p;
    for (const Array& a : in) p.push_back(&a);
    return call(nlhs, p);
  }

 private:
  void* handle_;
  void (*entry_)(int, mxArray_tag**, int, const mxArray_tag**);
};

// The largest single scratch or array request the test host grants; a larger one ends the
// call with "Out of memory." as a real host's allocator would.
void setAllocLimit(std::size_t bytes);
std::size_t allocLimit();

// Warnings issued outside any plug-in call (kernels tested on their own), taken and cleared.
std::vector<std::string> takeLooseWarnings();
// Scratch blocks currently held outside any plug-in call.
std::size_t looseAllocations();

}  // namespace th

#endif
