// Stands in for a downloaded main program: a program of this machine that
// leaves the file "started" in its own folder and ends.
#include <cstdio>
#include <string>
#include <unistd.h>

int main()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    std::string path(self, size_t(n));
    path = path.substr(0, path.rfind('/') + 1) + "started";
    FILE* f = std::fopen(path.c_str(), "w");
    return f && std::fclose(f) == 0 ? 0 : 1;
}
