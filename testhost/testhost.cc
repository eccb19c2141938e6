#include "testhost/testhost.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

#include "host/plugin.h"

struct mxArray_tag {
  th::Class cls = th::Class::Double;
  std::vector<std::size_t> dims{0, 0};
  bool sparse = false;
  bool complex = false;
  std::size_t elsize = 8;
  std::unique_ptr<unsigned char[]> re;  // exact size, so reads past it are caught
  std::unique_ptr<unsigned char[]> im;
};

namespace th {
namespace {

std::size_t elementSize(Class c) {
  switch (c) {
    case Class::Double:
    case Class::Int64:
    case Class::UInt64:
    case Class::Cell:
    case Class::Struct:
    case Class::Function: return 8;
    case Class::Single:
    case Class::Int32:
    case Class::UInt32: return 4;
    case Class::Char:
    case Class::Int16:
    case Class::UInt16: return 2;
    case Class::Logical:
    case Class::Int8:
    case Class::UInt8: return 1;
  }
  return 8;
}

std::size_t product(const std::vector<std::size_t>& d, std::size_t from) {
  std::size_t p = 1;
  for (std::size_t i = from; i < d.size(); ++i) p *= d[i];
  return p;
}

std::size_t g_limit = std::size_t(2) << 30;

// The error that ends a call: thrown by the error operations, caught by Plugin::call.
struct HostError {
  std::string text;
  bool viaMx;
};

struct Context {
  std::set<void*> scratch;
  std::set<mxArray_tag*> made;
  std::vector<std::string> warnings;
  std::vector<std::string> faults;
};

Context g_loose;
Context* g_ctx = &g_loose;

[[noreturn]] void fail(const std::string& text) { throw HostError{text, false}; }

mxArray_tag* newArray(Class c, std::vector<std::size_t> dims, bool complex) {
  std::size_t n = 1;
  for (std::size_t d : dims)
    if (d != 0 && n > std::numeric_limits<std::size_t>::max() / d) fail("Out of memory.");
    else n *= d;
  const std::size_t es = elementSize(c);
  if (n > g_limit / es) fail("Out of memory.");
  auto* a = new mxArray_tag;
  a->cls = c;
  a->dims = std::move(dims);
  while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
  a->elsize = es;
  a->complex = complex;
  a->re.reset(new unsigned char[n * es]());
  if (complex) a->im.reset(new unsigned char[n * es]());
  return a;
}

mxArray_tag* copyArray(const mxArray_tag* s) {
  auto* a = newArray(s->cls, s->dims, s->complex);
  a->sparse = s->sparse;
  const std::size_t bytes = product(s->dims, 0) * s->elsize;
  if (bytes) {
    std::memcpy(a->re.get(), s->re.get(), bytes);
    if (s->complex) std::memcpy(a->im.get(), s->im.get(), bytes);
  }
  return a;
}

bool sameContents(const mxArray_tag* a, const mxArray_tag* b) {
  const std::size_t bytes = product(a->dims, 0) * a->elsize;
  if (a->dims != b->dims || a->complex != b->complex || a->cls != b->cls) return false;
  if (bytes && std::memcmp(a->re.get(), b->re.get(), bytes) != 0) return false;
  if (bytes && a->complex && std::memcmp(a->im.get(), b->im.get(), bytes) != 0) return false;
  return true;
}

}  // namespace

// ---- Array --------------------------------------------------------------------------------

Array::Array() : raw_(nullptr) {}
Array::Array(mxArray_tag* raw) : raw_(raw) {}
Array::Array(Array&& o) noexcept : raw_(o.raw_) { o.raw_ = nullptr; }
Array& Array::operator=(Array&& o) noexcept {
  if (this != &o) {
    delete raw_;
    raw_ = o.raw_;
    o.raw_ = nullptr;
  }
  return *this;
}
Array::~Array() { delete raw_; }

Array Array::real(std::vector<std::size_t> dims, std::vector<double> re) {
  Array a(newArray(Class::Double, std::move(dims), false));
  const std::size_t n = a.numel();
  if (!re.empty()) {
    if (re.size() != n) throw std::invalid_argument("test host: data does not fit dimensions");
    std::memcpy(a.raw_->re.get(), re.data(), n * 8);
  }
  return a;
}
Array Array::matrix(std::size_t m, std::size_t n, std::vector<double> re) {
  return real({m, n}, std::move(re));
}
Array Array::scalar(double v) { return real({1, 1}, {v}); }
Array Array::row(std::vector<double> re) {
  const std::size_t n = re.size();
  return real({1, n}, std::move(re));
}
Array Array::complex(std::vector<std::size_t> dims, std::vector<double> re, std::vector<double> im) {
  Array a(newArray(Class::Double, std::move(dims), true));
  const std::size_t n = a.numel();
  if (re.size() != n || im.size() != n)
    throw std::invalid_argument("test host: data does not fit dimensions");
  if (n) {
    std::memcpy(a.raw_->re.get(), re.data(), n * 8);
    std::memcpy(a.raw_->im.get(), im.data(), n * 8);
  }
  return a;
}
Array Array::of(Class c, std::vector<std::size_t> dims) { return Array(newArray(c, std::move(dims), false)); }
Array Array::sparse() && {
  raw_->sparse = true;
  return std::move(*this);
}

Class Array::cls() const { return raw_->cls; }
const std::vector<std::size_t>& Array::dims() const { return raw_->dims; }
std::size_t Array::numel() const { return product(raw_->dims, 0); }
bool Array::isComplex() const { return raw_->complex; }
std::vector<double> Array::re() const {
  std::vector<double> v(numel());
  if (!v.empty()) std::memcpy(v.data(), raw_->re.get(), v.size() * 8);
  return v;
}
std::vector<double> Array::im() const {
  std::vector<double> v(raw_->complex ? numel() : 0);
  if (!v.empty()) std::memcpy(v.data(), raw_->im.get(), v.size() * 8);
  return v;
}
double Array::at(std::size_t k) const {
  if (k >= numel()) throw std::out_of_range("test host: element past the array");
  double v;
  std::memcpy(&v, raw_->re.get() + k * 8, 8);
  return v;
}
Array Array::clone() const { return Array(copyArray(raw_)); }

// ---- Plugin -------------------------------------------------------------------------------

namespace {

// The system's loader: LoadLibrary and GetProcAddress on Windows, dlopen and dlsym elsewhere.
#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& why) {
  HMODULE h = LoadLibraryA(path.c_str());
  if (!h) why = "error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(h);
}
void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
bool isPath(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }
#else
void* openLibrary(const std::string& path, std::string& why) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) why = dlerror();
  return h;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
bool isPath(const std::string& name) { return name.find('/') != std::string::npos; }
#endif

}  // namespace

Plugin::Plugin(const std::string& name) : handle_(nullptr), entry_(nullptr) {
  std::string path = name;
#ifdef NUMPLUG_PLUGIN_DIR
  if (!isPath(name)) path = std::string(NUMPLUG_PLUGIN_DIR) + "/" + name + NUMPLUG_PLUGIN_SUFFIX;
#endif
  std::string why;
  handle_ = openLibrary(path, why);
  if (!handle_) throw std::runtime_error("test host: cannot load " + path + ": " + why);
  entry_ = reinterpret_cast<void (*)(int, mxArray_tag**, int, const mxArray_tag**)>(
      findSymbol(handle_, "mexFunction"));
  if (!entry_) throw std::runtime_error("test host: no mexFunction in " + path);
}

Plugin::~Plugin() {
  if (handle_) closeLibrary(handle_);
}

CallResult Plugin::call(int nlhs, const std::vector<const Array*>& in) const {
  static mxArray_tag sentinel;
  const int nrhs = static_cast<int>(in.size());
  const int allowed = nlhs > 1 ? nlhs : 1;
  const int nslots = allowed + 4;

  // Exact-size argument and slot arrays, so that reading past either is caught.
  std::unique_ptr<const mxArray_tag*[]> prhs(new const mxArray_tag*[nrhs]);
  std::vector<Array> before;
  for (int i = 0; i < nrhs; ++i) {
    prhs[i] = in[i]->get();
    before.push_back(in[i]->clone());
  }
  std::unique_ptr<mxArray_tag*[]> plhs(new mxArray_tag*[nslots]);
  for (int i = 0; i < allowed; ++i) plhs[i] = nullptr;
  for (int i = allowed; i < nslots; ++i) plhs[i] = &sentinel;

  Context ctx;
  Context* saved = g_ctx;
  g_ctx = &ctx;
  CallResult r;
  try {
    entry_(nlhs, plhs.get(), nrhs, prhs.get());
    r.ok = true;
  } catch (const HostError& e) {
    r.error = e.text;
    r.errorViaMx = e.viaMx;
  }
  g_ctx = saved;

  r.warnings = std::move(ctx.warnings);
  r.faults = std::move(ctx.faults);
  for (int i = allowed; i < nslots; ++i)
    if (plhs[i] != &sentinel)
      r.faults.push_back("slot " + std::to_string(i + 1) + " written past the outputs the call may fill");
  for (int i = 0; i < nrhs; ++i)
    if (!sameContents(before[i].get(), in[i]->get()))
      r.faults.push_back("input " + std::to_string(i + 1) + " was changed");

  if (r.ok) {
    if (!ctx.scratch.empty())
      r.faults.push_back(std::to_string(ctx.scratch.size()) + " scratch block(s) left allocated");
    if (plhs[0] == nullptr) r.faults.push_back("first output slot left empty");
    for (int i = 0; i < allowed; ++i) {
      if (plhs[i] == nullptr) continue;
      if (!ctx.made.erase(plhs[i]))
        r.faults.push_back("slot " + std::to_string(i + 1) + " holds an array the call did not make");
      r.out.emplace_back(plhs[i]);
    }
    if (!ctx.made.empty())
      r.faults.push_back(std::to_string(ctx.made.size()) + " array(s) made but not returned");
  }
  // The host reclaims what an ended call still held (and, after a normal return, what it
  // leaked, once reported).
  for (void* p : ctx.scratch) std::free(p);
  for (mxArray_tag* a : ctx.made) delete a;
  return r;
}

void setAllocLimit(std::size_t bytes) { g_limit = bytes; }
std::size_t allocLimit() { return g_limit; }

std::vector<std::string> takeLooseWarnings() {
  std::vector<std::string> w;
  w.swap(g_loose.warnings);
  return w;
}
std::size_t looseAllocations() { return g_loose.scratch.size(); }

}  // namespace th

// ---- The host operations ------------------------------------------------------------------

using th::g_ctx;

namespace {
void misuse(const std::string& what) {
  g_ctx->faults.push_back(what);
  throw th::HostError{"test host: " + what, false};
}
}  // namespace

extern "C" {

void mexErrMsgTxt(const char* text) { throw th::HostError{text ? text : "", false}; }
void mxErrMsgTxt(const char* text) { throw th::HostError{text ? text : "", true}; }
void mexWarnMsgTxt(const char* text) { g_ctx->warnings.emplace_back(text ? text : ""); }

void* mxCalloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > th::g_limit / size) th::fail("Out of memory.");
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) th::fail("Out of memory.");
  g_ctx->scratch.insert(p);
  return p;
}

void mxFree(void* p) {
  if (!p) return;
  if (!g_ctx->scratch.erase(p)) misuse("mxFree of a block the call does not hold");
  std::free(p);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  mxArray_tag* a = th::newArray(th::Class::Double, {m, n}, flag == mxCOMPLEX);
  g_ctx->made.insert(a);
  return a;
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid, mxComplexity flag) {
  if (classid != mxDOUBLE_CLASS) misuse("mxCreateNumericArray of a class other than double");
  std::vector<std::size_t> d(dims, dims + ndim);
  while (d.size() < 2) d.push_back(1);
  while (d.size() > 2 && d.back() == 1) d.pop_back();  // trailing singletons, as hosts drop them
  mxArray_tag* a = th::newArray(th::Class::Double, d, flag == mxCOMPLEX);
  g_ctx->made.insert(a);
  return a;
}

mxArray* mxDuplicateArray(const mxArray* a) {
  mxArray_tag* d = th::copyArray(a);
  g_ctx->made.insert(d);
  return d;
}

double* mxGetPr(const mxArray* a) {
  if (a->cls != th::Class::Double) misuse("mxGetPr on an array that is not double");
  if (a->sparse) misuse("mxGetPr on a sparse array");
  return reinterpret_cast<double*>(a->re.get());
}

double* mxGetPi(const mxArray* a) {
  if (a->cls != th::Class::Double) misuse("mxGetPi on an array that is not double");
  if (a->sparse) misuse("mxGetPi on a sparse array");
  return a->complex ? reinterpret_cast<double*>(a->im.get()) : nullptr;
}

std::size_t mxGetM(const mxArray* a) { return a->dims[0]; }
std::size_t mxGetN(const mxArray* a) { return th::product(a->dims, 1); }
std::size_t mxGetNumberOfElements(const mxArray* a) { return th::product(a->dims, 0); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }

bool mxIsDouble(const mxArray* a) { return a->cls == th::Class::Double; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsInf(double x) { return std::isinf(x); }
double mxGetInf(void) { return std::numeric_limits<double>::infinity(); }
double mxGetNaN(void) { return std::numeric_limits<double>::quiet_NaN(); }

}  // extern "C"
