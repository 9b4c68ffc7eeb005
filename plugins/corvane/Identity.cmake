# The plug-in's identity, defined once: the JUCE plug-in target, the generated
# identity header (processor name, host-interface layer) and the tools read these.
set(CORVANE_PRODUCT_NAME "Corvane")
set(CORVANE_DESCRIPTION "Corvane")
set(CORVANE_COMPANY_NAME "Tellmark")
# Who answers for the Debian package (its Maintainer field and changelog).
set(CORVANE_CONTACT "Tellmark <packages@tellmark.invalid>")
set(CORVANE_BUNDLE_ID "com.Tellmark.Corvane")
set(CORVANE_MANUFACTURER_CODE "Tlmk")
set(CORVANE_PLUGIN_CODE "Crvn")
set(CORVANE_VERSION "1.3.0")
# A URN needs no domain and never changes with the install location.
set(CORVANE_LV2_URI "urn:tellmark:corvane")
# AAX Effect category: its name for the framework's AAX target, its value for our
# host-interface layer.
set(CORVANE_AAX_CATEGORY "AAX_ePlugInCategory_Effect")
set(CORVANE_AAX_CATEGORY_VALUE "0x2000")
