// reach listen NAME: listens on a TCP port of 127.0.0.1 and on the
// abstract Unix socket NAME, prints the port, and accepts until killed.
// reach PORT NAME ADDRESS...: tries each ADDRESS at PORT, then NAME, and
// prints for each "reached" or why not.
// reach personality VALUE...: asks for each personality (hexadecimal) in
// turn, and prints for each "allowed" or why not. Static, so that it runs in a root
// that has no C library of its own.
#include <arpa/inet.h>
#include <stddef.h>
#include <sys/select.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/personality.h>
#include <sys/un.h>
#include <unistd.h>

static socklen_t Abstract(const char *name, struct sockaddr_un *a) {
  memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  size_t n = strlen(name);
  if (n + 1 > sizeof a->sun_path) n = sizeof a->sun_path - 1;
  memcpy(a->sun_path + 1, name, n);  // sun_path[0] == 0: abstract
  return (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + n);
}

static int Listen(const char *name) {
  int tcp = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof in;
  int unix_socket = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un un;
  socklen_t un_len = Abstract(name, &un);
  if (tcp < 0 || bind(tcp, reinterpret_cast<struct sockaddr *>(&in), sizeof in) != 0 ||
      listen(tcp, 16) != 0 ||
      getsockname(tcp, reinterpret_cast<struct sockaddr *>(&in), &len) != 0 ||
      unix_socket < 0 ||
      bind(unix_socket, reinterpret_cast<struct sockaddr *>(&un), un_len) != 0 ||
      listen(unix_socket, 16) != 0) {
    perror("reach listen");
    return 1;
  }
  printf("%d\n", ntohs(in.sin_port));
  fflush(stdout);
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(tcp, &ready);
    FD_SET(unix_socket, &ready);
    if (select((tcp > unix_socket ? tcp : unix_socket) + 1, &ready, NULL,
               NULL, NULL) < 0)
      return 1;
    if (FD_ISSET(tcp, &ready)) close(accept(tcp, NULL, NULL));
    if (FD_ISSET(unix_socket, &ready)) close(accept(unix_socket, NULL, NULL));
  }
}

static void Say(const char *what, int s, const struct sockaddr *a,
                socklen_t len) {
  if (s >= 0 && connect(s, a, len) == 0)
    printf("%s: reached\n", what);
  else
    printf("%s: not reached (%s)\n", what, strerror(errno));
  if (s >= 0) close(s);
}

static int Personalities(int count, char **values) {
  int before = personality(0xffffffff);
  for (int i = 0; i < count; i++) {
    unsigned long value = strtoul(values[i], NULL, 16);
    if (personality(value) == -1)
      printf("personality %s: refused (%s)\n", values[i], strerror(errno));
    else
      printf("personality %s: allowed\n", values[i]);
    personality(before);
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "listen") == 0) return Listen(argv[2]);
  if (argc >= 3 && strcmp(argv[1], "personality") == 0)
    return Personalities(argc - 2, argv + 2);
  if (argc < 3) {
    fprintf(stderr, "usage: reach listen NAME | reach PORT NAME ADDRESS... |"
                    " reach personality VALUE...\n");
    return 2;
  }
  for (int i = 3; i < argc; i++) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons((unsigned short)atoi(argv[1]));
    if (inet_pton(AF_INET, argv[i], &in.sin_addr) != 1) return 2;
    char what[64];
    snprintf(what, sizeof what, "%s port %s", argv[i], argv[1]);
    Say(what, socket(AF_INET, SOCK_STREAM, 0), reinterpret_cast<struct sockaddr *>(&in),
        sizeof in);
  }
  struct sockaddr_un un;
  socklen_t len = Abstract(argv[2], &un);
  Say("abstract socket", socket(AF_UNIX, SOCK_STREAM, 0),
      reinterpret_cast<struct sockaddr *>(&un), len);
  return 0;
}
