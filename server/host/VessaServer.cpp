// vessa-server: the report server's HTTP host. It reads a configuration
// file of applications and pages (TServerConfig.h), listens on loopback
// unless told otherwise, prints the address it serves on, and stops
// cleanly on SIGTERM or SIGINT: the listener closes, idle connections are
// shut at once, the requests in progress get a few seconds to finish, and
// the program ends with status 0. It does not start when an application's
// project is missing or does not load, or when the port is taken.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "server/host/THttpHost.h"
#include "server/host/TPublicAddress.h"
#include "server/host/TServerConfig.h"

namespace {

void Usage(FILE* to) {
  std::fputs(
      "Usage: vessa-server --config FILE [--listen ADDRESS] [--port N] [--threads N]\n"
      "  Serves the report applications and pages of FILE over HTTP/1.1.\n"
      "  --listen ADDRESS  address to bind (default: the file's, else 127.0.0.1)\n"
      "  --port N          port (0 picks a free one; the address is printed)\n"
      "  --threads N       connections served at once, each on a thread of its own\n"
      "                    (default: the file's, else the number of cores)\n"
      "  Request bodies, header, body and reply times and connections per address are\n"
      "  bounded by the [server] keys of FILE (max_body_mb, header_timeout, io_timeout,\n"
      "  body_timeout, reply_timeout, per_address, stop_grace).\n"
      "  Refuses to start when a project is missing or does not load, or the port is taken.\n"
      "  Stops on SIGTERM or SIGINT. One line per request goes to the log; an error a client\n"
      "  is told of has an id there, with its detail (credentials masked).\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vr;
  std::string configFile, listen, port, threads;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vessa-server: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      into = argv[++i];
    };
    if (a == "--config") value(configFile);
    else if (a == "--listen") value(listen);
    else if (a == "--port") value(port);
    else if (a == "--threads") value(threads);
    else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vessa-server: unknown argument %s\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (configFile.empty()) {
    Usage(stderr);
    return 2;
  }

  // Signals are taken by one thread of their own (sigwait), never by a
  // handler in the middle of a request; every thread started from here on
  // inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  TServerConfig config;
  try {
    config = TServerConfig::LoadFromFile(FromDiskPath(configFile));
    if (!listen.empty()) config.Listen = listen;
    auto number = [](const std::string& text, int low, int high, const char* what) {
      int n = 0;
      if (!TryStrToInt(text, n) || n < low || n > high)
        throw EServerConfigError(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                                 std::to_string(high));
      return n;
    };
    if (!port.empty()) config.Port = number(port, 0, 65535, "--port");
    if (!threads.empty()) config.Threads = number(threads, 1, kMaxServerThreads, "--threads");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-server: %s\n", Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }

  THttpHost host(config);
  std::string error;
  if (!host.CheckApplications(error) || !host.Bind(error)) {
    std::fprintf(stderr, "vessa-server: %s\n", error.c_str());
    return 1;
  }
  const std::string shown = config.Listen.find(':') != std::string::npos ? "[" + config.Listen + "]" : config.Listen;
  // The addresses a user opens: the public one when configured.
  std::string base = "http://" + shown + ":" + std::to_string(host.Port());
  TPublicAddress publicBase;
  std::string ignored;
  if (!config.PublicUrl.empty() && ParsePublicBase(config.PublicUrl, publicBase, ignored)) {
    base = publicBase.Scheme + "://" + std::string(publicBase.Host);
    if (publicBase.Port != TPublicAddress::DefaultPort(publicBase.Scheme)) base += ":" + std::to_string(publicBase.Port);
    base += Cp936ToUtf8Lossy(publicBase.Prefix);
  }
  std::printf("vessa-server: serving on http://%s:%d/\n", shown.c_str(), host.Port());
  for (const auto& app : config.Applications) {
    const std::string context = Cp936ToUtf8Lossy(app.Context);
    bool first = true;
    for (const auto& page : config.Pages)
      if (SameText(page.Application, app.Name)) {
        // The application's own address leads to its first page.
        if (first)
          std::printf("  application %s: open %s%s%s\n", Cp936ToUtf8Lossy(app.Name).c_str(), base.c_str(),
                      context.c_str(), Cp936ToUtf8Lossy(page.Path).c_str());
        first = false;
        std::printf("    page %s: %s%s%s\n", Cp936ToUtf8Lossy(page.Name).c_str(), base.c_str(), context.c_str(),
                    Cp936ToUtf8Lossy(page.Path).c_str());
      }
    if (first)
      std::printf("  application %s at %s%s/ (no pages)\n", Cp936ToUtf8Lossy(app.Name).c_str(), base.c_str(),
                  context.c_str());
  }
  std::fflush(stdout);

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::fprintf(stderr, "vessa-server: %s received, stopping\n", sig == SIGTERM ? "SIGTERM" : "SIGINT");
    host.Stop();
  });
  const bool served = host.Run();
  // Run also ends when listening fails; the waiter must not outlive main.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  std::fprintf(stderr, "vessa-server: stopped\n");
  return served ? 0 : 1;
}
