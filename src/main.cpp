#include <iostream>

int main() {
  std::cout << "Ossel " << OSSEL_VERSION << '\n';
  return 0;
}
