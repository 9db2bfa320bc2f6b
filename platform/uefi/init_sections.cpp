// Neither the firmware nor anything of the program runs constructors: an
// object at namespace scope that needs one would stay zero. The compiler
// puts a pointer to each such initialiser in a section .CRT$XCU, which the
// linker sorts between .CRT$XCA and .CRT$XCZ; these two markers are kept
// (the link names them), and tools/check_uefi_image.py fails the build
// when the link map shows anything between them, or an initialiser section
// of any other name.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)

using Initializer = void (*)();
extern "C" {
extern const Initializer drvscope_initializers_first, drvscope_initializers_last;
__declspec(allocate(".CRT$XCA")) const Initializer drvscope_initializers_first = nullptr;
__declspec(allocate(".CRT$XCZ")) const Initializer drvscope_initializers_last = nullptr;
}
