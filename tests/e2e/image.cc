// The image itself: its version record and its manifest, read as Windows
// reads them.
#include "harness.h"

#include <cstdio>
#include <string>
#include <vector>

#include <initguid.h>
#include <objidl.h>
#include <xmllite.h>

namespace e2e {

void cases::version_record() {
  const std::string exe = Beside("tornquil.exe");
  DWORD ignored = 0;
  std::vector<char> record(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
  Check(!record.empty() && GetFileVersionInfoA(exe.c_str(), 0,
                                               record.size(), record.data()),
        "version record present");
  if (record.empty())
    return;
  // The project's version: four numbers, two to a 32-bit half, and as
  // text the first and the second of two digits ("1.00" for 1.0.0.0).
  const DWORD numbers[] = {TORNQUIL_VERSION_NUMBERS};
  const DWORD high = numbers[0] << 16 | numbers[1];
  const DWORD low = numbers[2] << 16 | numbers[3];
  char text_version[32];
  std::snprintf(text_version, sizeof text_version, "%lu.%02lu", numbers[0],
                numbers[1]);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  Check(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed),
                       &size) && fixed &&
            fixed->dwFileVersionMS == high && fixed->dwFileVersionLS == low &&
            fixed->dwProductVersionMS == high &&
            fixed->dwProductVersionLS == low,
        std::string("file and product version ") + TORNQUIL_VERSION);
  Check(fixed && fixed->dwFileOS == VOS__WINDOWS32,
        "made for Win32 on Windows 95 and NT alike (VOS__WINDOWS32)");
  WORD* languages = nullptr;
  Check(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&languages), &size) &&
            size == 8 && languages[0] == 1031 && languages[1] == 1252 &&
            languages[2] == 1033 && languages[3] == 1252,
        "languages 1031, then 1033");
  for (const char* block : {"040704E4", "040904E4"}) {
    for (const char* name : {"FileVersion", "ProductVersion"}) {
      char* text = nullptr;
      const std::string query =
          std::string("\\StringFileInfo\\") + block + "\\" + name;
      const bool found = VerQueryValueA(record.data(), query.c_str(),
                                        reinterpret_cast<void**>(&text), &size);
      CheckEqual(found && text ? text : "", text_version, query);
    }
  }
  const HMODULE image =
      LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(image && FindResourceExA(image, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1),
                                 MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
        "version resource in language 1031");
  Check(image && FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)),
        "icon present");
}

// The manifest that Windows XP and later read before the program starts:
// well-formed, in the namespaces Windows expects, version of four numbers,
// the project's (anything else is a side-by-side error), run as the user
// who starts it (anything higher brings a prompt, or error 740 from a
// script), no processor but the image's own. It is read with XmlLite,
// Windows' own XML reader, which knows namespaces by their URIs whatever
// the prefix; and the loader is asked for its own view, an activation
// context made from the resource.
namespace {
struct XmlElement {
  std::string path;       // the local names from the root, "assembly/..."
  std::string namespace_uri;
  std::vector<std::pair<std::string, std::string>> attributes;  // no prefix
};
}  // namespace

static std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; text && *text; ++text)
    narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// The elements of |xml| in document order; false, with what the reader
// said, when it is not well formed or XmlLite is not there.
static bool ReadXml(const std::string& xml, std::vector<XmlElement>& elements,
             std::string* why) {
  const HMODULE xmllite = LoadLibraryA("xmllite.dll");
  const auto create = xmllite ? reinterpret_cast<HRESULT(WINAPI*)(
                                    REFIID, void**, IMalloc*)>(
                                    reinterpret_cast<void*>(GetProcAddress(
                                        xmllite, "CreateXmlReader")))
                              : nullptr;
  // ole32, for the stream, looked up here too: linked, it would be loaded
  // (with COM's libraries) at every start of e2e.exe, for this case alone.
  const HMODULE ole32 = LoadLibraryA("ole32.dll");
  const auto stream_on = ole32 ? reinterpret_cast<HRESULT(WINAPI*)(
                                     HGLOBAL, BOOL, IStream**)>(
                                     reinterpret_cast<void*>(GetProcAddress(
                                         ole32, "CreateStreamOnHGlobal")))
                               : nullptr;
  IXmlReader* reader = nullptr;
  IStream* stream = nullptr;
  const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, xml.size());
  if (copy) {
    std::memcpy(GlobalLock(copy), xml.data(), xml.size());
    GlobalUnlock(copy);
  }
  if (!create || FAILED(create(IID_IXmlReader, reinterpret_cast<void**>(&reader),
                               nullptr)) ||
      !copy || !stream_on || FAILED(stream_on(copy, TRUE, &stream)) ||
      FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing,
                                 DtdProcessing_Prohibit)) ||
      FAILED(reader->SetInput(stream))) {
    *why = "no XmlLite reader, or no stream for it";
    return false;
  }
  std::vector<std::string> open;
  XmlNodeType type;
  HRESULT read;
  while ((read = reader->Read(&type)) == S_OK) {
    if (type == XmlNodeType_EndElement) {
      open.pop_back();
      continue;
    }
    if (type != XmlNodeType_Element)
      continue;
    const wchar_t* text = nullptr;
    XmlElement element;
    reader->GetLocalName(&text, nullptr);
    const std::string name = Narrow(text);
    reader->GetNamespaceUri(&text, nullptr);
    element.namespace_uri = Narrow(text);
    for (const std::string& o : open)
      element.path += o + '/';
    element.path += name;
    const bool empty = reader->IsEmptyElement();
    for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK;
         more = reader->MoveToNextAttribute()) {
      if (reader->IsDefault())
        continue;
      reader->GetNamespaceUri(&text, nullptr);
      if (*text)  // namespace declarations and prefixed attributes
        continue;
      reader->GetLocalName(&text, nullptr);
      const std::string attribute = Narrow(text);
      reader->GetValue(&text, nullptr);
      element.attributes.emplace_back(attribute, Narrow(text));
    }
    elements.push_back(element);
    if (!empty)
      open.push_back(name);
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(read));
  *why = std::string("XmlLite answered ") + code;
  reader->Release();
  stream->Release();
  return read == S_FALSE && open.empty();
}

static std::string Attribute(const XmlElement& element, const std::string& name) {
  for (const auto& a : element.attributes)
    if (a.first == name)
      return a.second;
  return "(none)";
}

void cases::manifest() {
  const std::string exe = Beside("tornquil.exe");
  const HMODULE image =
      LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC found =
      image ? FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))
            : nullptr;
  const void* bytes = found ? LockResource(LoadResource(image, found)) : nullptr;
  Check(bytes != nullptr, "manifest resource 1");
  if (!bytes)
    return;
  const std::string xml(static_cast<const char*>(bytes),
                        SizeofResource(image, found));
  // The text every build must embed, byte for byte, whatever line ends
  // the machine that built it writes by default.
  const std::string canonical =
      std::string(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" "
          "manifestVersion=\"1.0\">\n"
          "  <assemblyIdentity type=\"win32\" name=\"tornquil\" "
          "version=\"") +
      TORNQUIL_VERSION +
      "\"/>\n"
      "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      "    <security>\n"
      "      <requestedPrivileges>\n"
      "        <requestedExecutionLevel level=\"asInvoker\" "
      "uiAccess=\"false\"/>\n"
      "      </requestedPrivileges>\n"
      "    </security>\n"
      "  </trustInfo>\n"
      "</assembly>\n";
  CheckEqual(xml, canonical, "the embedded manifest, byte for byte");

  std::vector<XmlElement> elements;
  std::string why;
  const bool well_formed = ReadXml(xml, elements, &why);
  Check(well_formed, "well-formed manifest (" + why + "): " + Printable(xml));
  const char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
  const char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";
  const std::string identity = "assembly/assemblyIdentity";
  const std::string level = "assembly/trustInfo/security/requestedPrivileges/"
                            "requestedExecutionLevel";
  const struct {
    std::string path;
    const char* attribute;  // null: the element's namespace
    std::string value;
  } expected[] = {
      {"assembly", nullptr, kAsmV1},
      {"assembly", "manifestVersion", "1.0"},
      {identity, nullptr, kAsmV1},
      {identity, "type", "win32"},
      {identity, "name", "tornquil"},
      {identity, "version", TORNQUIL_VERSION},
      {"assembly/trustInfo", nullptr, kAsmV3},
      {level, nullptr, kAsmV3},
      {level, "level", "asInvoker"},
      {level, "uiAccess", "false"},
  };
  const auto find = [&](const std::string& path, const char* attribute) {
    for (const XmlElement& element : elements)
      if (element.path == path)
        return attribute ? Attribute(element, attribute)
                         : element.namespace_uri;
    return std::string("(no element)");
  };
  for (const auto& e : expected)
    CheckEqual(find(e.path, e.attribute), e.value,
               e.path + " " + (e.attribute ? e.attribute : "namespace"));
  // Four numbers, as Windows XP and later want them.
  unsigned numbers[4];
  char end;
  Check(std::sscanf(TORNQUIL_VERSION, "%u.%u.%u.%u%c", &numbers[0],
                    &numbers[1], &numbers[2], &numbers[3], &end) == 4,
        std::string("the version is four numbers: ") + TORNQUIL_VERSION);
  // A processor named there must be the image's own, or Windows refuses to
  // start the program with a side-by-side error (Wine ignores it).
  const std::string processor = find(identity, "processorArchitecture");
  const char* const own = sizeof(void*) == 4 ? "x86" : "amd64";
  Check(processor == "(none)" || processor == "*" || processor == own,
        "assemblyIdentity processorArchitecture: " + processor);

  // The loader's own reading: an activation context from the resource.
  const std::wstring source(exe.begin(), exe.end());
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = source.c_str();
  context.lpResourceName = MAKEINTRESOURCEW(1);
  const auto create = Newer<HANDLE(WINAPI*)(const ACTCTXW*)>(
      "kernel32.dll", "CreateActCtxW");
  const auto release =
      Newer<void(WINAPI*)(HANDLE)>("kernel32.dll", "ReleaseActCtx");
  Check(create && release, "activation contexts (Windows XP and later)");
  const HANDLE made = create ? create(&context) : INVALID_HANDLE_VALUE;
  Check(made != INVALID_HANDLE_VALUE,
        "an activation context from the manifest (error " +
            std::to_string(GetLastError()) + ")");
  if (made != INVALID_HANDLE_VALUE && release)
    release(made);
}

}  // namespace e2e
