#include <cstdio>

int main() {
    std::puts("quillon: the client is being built up; nothing to show yet.");
    return 0;
}
