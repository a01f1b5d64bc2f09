/*
 * Expands CCL_DEFINE_CLASS for the classes that Classes.h declares with CCL_PLATFORM_EXCEPTION or
 * CCL_PLATFORM_CLASS, in the header's order, which makes the two lists easy to compare when a
 * class is added or removed.
 */
#include "Classes.h"

// The records of the classes and enumerations that Classes.h declares: defined here, once for
// every library that uses them.
namespace Classes {
// EInvalidOperation has no line here because Classes.h only borrows it from Sysutils.
CCL_DEFINE_CLASS(EListError);
CCL_DEFINE_CLASS(EStringListError);
CCL_DEFINE_CLASS(EComponentError);
CCL_DEFINE_CLASS(EStreamError);
CCL_DEFINE_CLASS(EFCreateError);
CCL_DEFINE_CLASS(EFOpenError);
CCL_DEFINE_CLASS(EFilerError);
CCL_DEFINE_CLASS(EReadError);
CCL_DEFINE_CLASS(EWriteError);
CCL_DEFINE_CLASS(EClassNotFound);
CCL_DEFINE_CLASS(EMethodNotFound);
CCL_DEFINE_CLASS(EInvalidImage);
CCL_DEFINE_CLASS(EResNotFound);
CCL_DEFINE_CLASS(EParserError);
CCL_DEFINE_CLASS(EOutOfResources);
CCL_DEFINE_CLASS(EBitsError);
// Types declared without the class macro, such as TEvent, TIdentMap and TRegisteringScope, have no
// line in this list.
CCL_DEFINE_CLASS(TList);
CCL_DEFINE_CLASS(TPersistent);
CCL_DEFINE_CLASS(TStrings);
CCL_DEFINE_CLASS(TStringList);
CCL_DEFINE_CLASS(TCollectionItem);
CCL_DEFINE_CLASS(TCollection);
CCL_DEFINE_CLASS(TOwnedCollection);
CCL_DEFINE_CLASS(TInterfaceList);
CCL_DEFINE_CLASS(TComponent);
CCL_DEFINE_CLASS(TFiler);
CCL_DEFINE_CLASS(TReader);
CCL_DEFINE_CLASS(TWriter);
CCL_DEFINE_CLASS(TStream);
CCL_DEFINE_CLASS(TCustomMemoryStream);
CCL_DEFINE_CLASS(TMemoryStream);
CCL_DEFINE_CLASS(TReadOnlyMemoryStream);
CCL_DEFINE_CLASS(TFileStream);
CCL_DEFINE_CLASS(TResourceStream);
CCL_DEFINE_CLASS(TParser);
}  // namespace Classes
