#include "platform/win32/win32_process_runner.h"

#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/win32/win32_util.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr size_t kMaxCapturedBytes = 64u << 20;

void drain(HANDLE pipe, std::string& out) {
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(pipe, buf, sizeof buf, &got, nullptr) || got == 0) return;  // broken pipe: writer gone
    const size_t room = kMaxCapturedBytes - std::min(out.size(), kMaxCapturedBytes);
    out.append(buf, std::min<size_t>(got, room));
  }
}

// The handles the child may inherit, and nothing else.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ok_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
          ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritList() {
    if (list_) ::DeleteProcThreadAttributeList(list_);
  }
  bool ok() const { return ok_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ok_ = false;
};

}  // namespace

std::wstring windows_tool_path(const std::wstring& tool_folder, const std::string& program) {
  std::string name = program;
  if (name.size() > 4 && iequals_ascii(std::string_view(name).substr(name.size() - 4), ".exe")) {
    name.resize(name.size() - 4);
  }
  if (iequals_ascii(name, "powershell")) return tool_folder + L"WindowsPowerShell\\v1.0\\powershell.exe";
  return tool_folder + win32::to_wide(name) + L".exe";
}

Win32ProcessRunner::Win32ProcessRunner() : tool_folder_(win32::system_directory()) {}

Win32ProcessRunner::Win32ProcessRunner(std::wstring tool_folder) : tool_folder_(std::move(tool_folder)) {
  if (tool_folder_.empty() || tool_folder_.back() != L'\\') tool_folder_.push_back(L'\\');
}

Result<ProcessOutput> Win32ProcessRunner::run(const ProcessRequest& request) {
  // Only bare names: a separator or drive would let a caller start anything.
  if (request.program.empty() || request.program.find_first_of("\\/:") != std::string::npos) {
    return win32::error(ERROR_FILE_NOT_FOUND);
  }
  const std::wstring app = windows_tool_path(tool_folder_, request.program);
  std::wstring command_line = win32::to_wide(build_windows_command_line(win32::from_wide(app), request.args));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  win32::UniqueHandle out_read, out_write, err_read, err_write;
  if (!::CreatePipe(out_read.out(), out_write.out(), &inherit, 0)) return win32::last_error();
  if (!::CreatePipe(err_read.out(), err_write.out(), &inherit, 0)) return win32::last_error();
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  win32::UniqueHandle null_in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                            OPEN_EXISTING, 0, nullptr));
  if (!null_in.valid()) return win32::last_error();

  InheritList inherit_list({null_in.get(), out_write.get(), err_write.get()});
  if (!inherit_list.ok()) return win32::last_error();

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = null_in.get();
  si.StartupInfo.hStdOutput = out_write.get();
  si.StartupInfo.hStdError = err_write.get();
  si.lpAttributeList = inherit_list.get();

  win32::UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return win32::last_error();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

  PROCESS_INFORMATION pi{};
  const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
  if (!::CreateProcessW(app.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &si.StartupInfo, &pi)) {
    return win32::last_error();
  }
  win32::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // In the job before it runs a single instruction, so nothing it starts
  // escapes the time limit. A program that cannot be put in the job never
  // runs: its children could not be ended.
  if (!::AssignProcessToJobObject(job.get(), process.get())) {
    const DWORD code = ::GetLastError();
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
    return win32::error(code);
  }
  ::ResumeThread(thread.get());
  out_write.reset();
  err_write.reset();
  null_in.reset();

  ProcessOutput result;
  std::thread out_reader(drain, out_read.get(), std::ref(result.stdout_bytes));
  std::thread err_reader(drain, err_read.get(), std::ref(result.stderr_bytes));

  const auto limit_ms = request.time_limit.count();
  const DWORD wait_ms = limit_ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(limit_ms);
  const DWORD waited = ::WaitForSingleObject(process.get(), wait_ms);
  if (waited != WAIT_OBJECT_0) {
    ::TerminateJobObject(job.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
  } else {
    // Children that kept the pipes open would block the readers forever.
    ::TerminateJobObject(job.get(), 0);
  }
  out_reader.join();
  err_reader.join();
  if (waited != WAIT_OBJECT_0) return Error(process_time_limit_text(request.program, request.time_limit));

  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  result.exit_code = code;
  return result;
}

}  // namespace qb
