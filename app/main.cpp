#include <cstdio>

int main(int argc, char** argv) {
    std::puts("facility: the game executable is being assembled");
    return 0;
}
