// Runs a program as on a machine whose kernel refuses io_uring (a
// container's seccomp profile, kernel.io_uring_disabled): a seccomp filter
// makes io_uring_setup fail with EPERM for the program and every program
// it starts, and lets every other call through. Exits 77 where no filter
// can be set (1 under CI, where every test must run).
// usage: without_io_uring PROGRAM [ARGUMENT...]
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#define THIS_ARCH AUDIT_ARCH_X86_64
#elif defined(__i386__)
#define THIS_ARCH AUDIT_ARCH_I386
#elif defined(__aarch64__)
#define THIS_ARCH AUDIT_ARCH_AARCH64
#else
#error "no seccomp architecture for this processor"
#endif

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: without_io_uring PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  // A call of another architecture's numbering is let through: the
  // numbers below are this build's.
  struct sock_filter refuse[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, THIS_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof refuse / sizeof refuse[0], refuse};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    fprintf(stderr, "without_io_uring: no seccomp filter here: %s\n", strerror(errno));
    const char* ci = getenv("CI");
    return ci != NULL && strcmp(ci, "true") == 0 ? 1 : 77;
  }
  // The filter holds: the kernel's answer is the refusal.
  if (syscall(__NR_io_uring_setup, 1, NULL) != -1 || errno != EPERM) {
    fprintf(stderr, "without_io_uring: io_uring_setup was not refused\n");
    return 1;
  }
  execv(argv[1], argv + 1);
  fprintf(stderr, "without_io_uring: %s: %s\n", argv[1], strerror(errno));
  return 127;
}
