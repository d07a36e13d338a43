<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<TesDescription class_id="0" tracking_level="0" version="2">
	<ModelName>abc_model.dbf</ModelName>
	<GeometryName>small_cell.geo</GeometryName>
	<InitialConditions class_id="7" tracking_level="0" version="0">
		<count>2</count>
		<item_version>0</item_version>
		<item class_id="8" tracking_level="0" version="0">
			<Complex>A</Complex>
			<CellId>00000000-0000-4000-8000-000000000001</CellId>
			<RegionId>00000000-0000-4000-8000-000000000003</RegionId>
			<Organelle>0</Organelle>
			<Concentration>1.99999999999999991e-06</Concentration>
			<pore>0</pore>
			<import>0</import>
		</item>
		<item>
			<Complex>B</Complex>
			<CellId>00000000-0000-4000-8000-000000000001</CellId>
			<RegionId>00000000-0000-4000-8000-000000000004</RegionId>
			<Organelle>0</Organelle>
			<Concentration>9.99999999999999955e-07</Concentration>
			<pore>0</pore>
			<import>0</import>
		</item>
	</InitialConditions>
	<ThePottsParameters class_id="9" tracking_level="0" version="2">
		<areaConservation>1.00000000000000000e+00</areaConservation>
		<volumeConservation>1.00000000000000000e+00</volumeConservation>
		<coherence>1.00000000000000000e+00</coherence>
		<direction>0.00000000000000000e+00</direction>
		<polarizationComplex></polarizationComplex>
		<morphologyStepSize>1.00000000000000000e+01</morphologyStepSize>
		<surfaceFraction>1.00000000000000006e-01</surfaceFraction>
		<theRedistributionType>1</theRedistributionType>
		<BindingTerms class_id="10" tracking_level="0" version="0">
			<count>0</count>
			<item_version>0</item_version>
		</BindingTerms>
		<doPottsUpdate>1</doPottsUpdate>
		<pottsterms class_id="11" tracking_level="0" version="0">
			<count>0</count>
			<item_version>0</item_version>
		</pottsterms>
	</ThePottsParameters>
	<maxComplexSize>6</maxComplexSize>
	<ParameterMap class_id="12" tracking_level="0" version="0">
		<count>0</count>
		<bucket_count>16</bucket_count>
		<item_version>0</item_version>
	</ParameterMap>
	<Protocol class_id="13" tracking_level="0" version="0">
		<count>0</count>
		<item_version>0</item_version>
	</Protocol>
	<simulationRunId>-1</simulationRunId>
</TesDescription>
</boost_serialization>

