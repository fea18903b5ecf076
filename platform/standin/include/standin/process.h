#ifndef PLATFORM_STANDIN_PROCESS_H_
#define PLATFORM_STANDIN_PROCESS_H_

// The host build runs several simulated renderer processes inside one OS
// process (each Renderer of the renderer host is one). Stand-ins whose real
// counterpart keeps per-process state (the log service, the executable's
// resources, registered extensions) key it by the simulated process that is
// current on the calling thread. On Windows every program is one real
// process and the id stays 0.

namespace standin {

inline thread_local int g_current_process = 0;

inline int CurrentProcess() {
  return g_current_process;
}

// Makes |id| the current simulated process until the scope ends.
class ProcessScope {
 public:
  explicit ProcessScope(int id) : previous_(g_current_process) {
    g_current_process = id;
  }
  ~ProcessScope() { g_current_process = previous_; }
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;

 private:
  int previous_;
};

}  // namespace standin

#endif  // PLATFORM_STANDIN_PROCESS_H_
