#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace miaohui::test {

// One running picture-service on a free port, its output captured in a folder of its own,
// with --record into that folder's "record" file. The destructor kills it if a test has not
// stopped it.
class ServiceProcess {
 public:
  // extra: further arguments; a --listen among them takes the place of "--port 0".
  explicit ServiceProcess(long delay_ms = 0, std::vector<std::string> extra = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::string standard_output() const;
  std::string record() const;

  // Sends the signal and waits for the end; the exit status, or -1 for a process that
  // died by a signal or did not end within 30 s.
  int stop(int signal_number);

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Runs picture-service with these arguments to its end (30 s at most): the exit status,
// -1 when it did not end by itself; its standard error in *error_output.
int run_service(const std::vector<std::string>& args, std::string* error_output);

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string content_type;
  std::string body;
  std::string head;         // the status line and the header fields
  bool closed = false;      // the server closed the connection after this answer
  std::string header(const std::string& name) const;  // "" when absent
};

// Sends request as it is and reads one answer: complete by its Content-Length, or by the end
// of the connection (an answer to HEAD and a 304 have no body: pass no_body).
HttpAnswer http_raw(int port, std::string_view request, bool no_body = false);

// Opens a connection to 127.0.0.1:port; -1 on failure. The caller closes it.
int connect_to(int port);

// One HTTP/1.0 GET as the program sends it, to 127.0.0.1:port with the given Host header.
HttpAnswer http_get(int port, std::string_view host, std::string_view target);

std::string read_text(const std::filesystem::path& path);

}  // namespace miaohui::test
