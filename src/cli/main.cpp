#include <cstdio>

int main(int argc, char** argv)
{
    (void)argv;
    std::fprintf(stderr, "usage: velmora-cli COMMAND ...\n");
    return argc > 1 ? 2 : 2;
}
