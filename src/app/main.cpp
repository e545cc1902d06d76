#include "module1.h"

int main(int argc, char** argv) {
    return ovrin::Main(argc, argv);
}
