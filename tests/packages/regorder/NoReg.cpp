// A unit with no registration procedure: loading passes it by without a word.
namespace Regorder {
int NoRegValue = 1;
}  // namespace Regorder
